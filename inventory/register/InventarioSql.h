#pragma once

#include "db/UpdateSql.h"

#include <QString>
#include <QStringList>

// Statements of the inventory windows. Values typed by a user are always
// bound parameters; the few values written into a search dialog's statement
// are keys read from the inventory header (numbers) or a quoted literal.
namespace inventario::sql {

// The register --------------------------------------------------------------

// Headers of the situations stored under clausula_in key 99, of the company
// :codigo_empresa (0 or null: every company the user may see).
QStringList MainTable();
db::UpdateSql UPD_MainTable();
// Companies the user may see, "(09) name", plus 0 "<Todas>".
QStringList Q_Empresa();
QStringList Q_PARAMETROS();
// Other open headers of the storeroom (:id_inventario, :codigo_almoxarifado).
QString inventariosAbertos();
// The active operation :codigo_operacao with its counting parameters.
QString operacaoAtiva();
// Count releases of :id_inventario whose count has no count row.
QString excluiControleSemContagem();

// The detail form -------------------------------------------------------------

// Operation :codigo_operacao as the header shows it.
QString operacaoCabecalho();
QString incluiProdutosAlmoxarifado();
QString incluiEnderecoAlmoxarifado();

QStringList Q_InventarioProduto();
db::UpdateSql UPD_InventarioProduto();
QStringList Q_InventarioEndereco();
db::UpdateSql Update_InventarioEndereco();

QString validaEndereco();
QString enderecoDuplicado();
QString produtoDuplicado();
QString contagemPalletEndereco();
QString excluiOcorrenciasEndereco();
QString excluiProdutosLotesEndereco();
// A started inventory left without items: pending again, no count released.
QString voltaParaPendente();
QString contagemProduto();
QString excluiOcorrenciasProduto();
QString contagemEndereco();
QString bloqueiaLotesEndereco();

// Search dialogs (keys of the header written as numbers).
QString pesquisaAlmoxarifado();
QString pesquisaOperacao();
QString pesquisaMotivo(const QString& tipoOperacao);
QString pesquisaEndereco(qlonglong codigoAlmoxarifado, qlonglong idInventario);
QString pesquisaProduto(qlonglong idInventario);

// The chamber dialog ----------------------------------------------------------

QString pesquisaCamara(qlonglong codigoAlmoxarifado, qlonglong idInventario);
QString camara();

} // namespace inventario::sql
