#pragma once

#include <QString>

// Statements of the closing by product, address or pallet. They read the
// comparison table that gera_temp_contagem_endereco fills for one inventory
// and count, and write its marks.
//
// Shared rules: a row belongs to count N when its numero_contagem is N (N = 0
// takes every numbered row). ID_CAMARA 0 or null keeps every row, -1 the rows
// without a stock chamber, any other value that stock chamber; the chamber
// filter looks at the stored stock chamber, also where a list shows none.
// A line whose counted plus stock weight is not above 0 is dropped. A line is
// divergent when addresses, chambers or pallets differ (a missing id is no
// difference) or when (stock weight - counted weight) + (stock volumes -
// counted volumes) is not 0.
namespace inventario::sql::fechamentoProduto {

// The header: :id_inventario.
QString Q_InventarioProduto();
// Chambers of the comparison: :ID_INVENTARIO, :NUMERO_CONTAGEM.
QString Q_Camaras();
// By product and place: :ID_INVENTARIO, :NUMERO_CONTAGEM, :ID_CAMARA,
// :DIVERGENCIA (0 divergent, 1 identical, 2 all).
QString Q_Contagem();
// By pallet: :ID_INVENTARIO, :NUMERO_CONTAGEM, :ID_CAMARA.
QString Q_ProdutoPallet();
// The labels under each pallet line; parameters as Q_ProdutoPallet.
QString Q_ProdutoEtiqueta();
// Divergent places of a count: :ID_INVENTARIO, :NUMERO_CONTAGEM.
QString Q_VerificaDivergencia();

// Refills the comparison: :P_ID_INVENTARIO, :P_NUMERO_CONTAGEM.
QString geraTempContagem();
// One row when the inventory has a count row numbered :numero_contagem.
QString existeContagem();
// The number of comparison rows flagged for re-addressing.
QString existeReenderecamento();
QString insereControleContagem();
QString insereInventarioProduto();
// The stored situation and highest released count, header row locked.
QString estadoGuardado();

// Mark of one product line: :valor, :id_inventario, :sequencial_produto,
// :tipo_operacao, :id_camara, :id_pallet.
QString marcaProduto();
// Mark of one pallet line: :valor, :id_inventario, :sequencial_produto,
// :id_endereco, :id_pallet, :id_camara (0 or less = null).
QString atualizaPallet();
// Marks of every displayed line in one statement; arrays in display order,
// the last line reaching a row decides its value, as one mark per line would.
QString marcaTodosProdutos();
QString marcaTodosPallets();
// The marks of a count as stored: how many rows are marked to update, and a
// digest of every marked or re-addressed row (:id_inventario,
// :numero_contagem). Equal digests, equal marks.
QString marcasGuardadas();
// Locks the comparison rows of a count (:id_inventario, :numero_contagem), so
// that no mark changes until the transaction ends.
QString travaMarcas();

} // namespace inventario::sql::fechamentoProduto
