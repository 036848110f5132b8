#pragma once

#include "db/UpdateSql.h"

#include <QString>

// Statements of the count closing of label-read inventories. The lists take
// :id_inventario, :numero_contagem and :codigo_empresa; a read belongs to
// count N when its numero_contagem (1 when null) is N. A read of a product
// sold by weight or volume ("KG"/"LT") through one of its EAN codes of the
// storeroom's company is not counted: it is listed as a failure.
namespace inventario::sql::fechamento {

QString qryInventario();
db::UpdateSql updInventario();
QString qryFechamento();
QString qryFechamentoFalhas();
QString qryFechamentoItem();
QString qryFechamentoItemFalhas();
QString gravaAtualizar();
QString insereControleContagem();
QString finalizaCodbar();
QString desfazFinalizacao();
// The stored situation, locked until the transaction ends.
QString situacaoGuardada();

} // namespace inventario::sql::fechamento
