#pragma once

#include <QString>

class QDate;

namespace db {
class Query;
}

// The session's stock balance of a storeroom at a date: the temporary table
// pkg_consulta_estoque.carrega_registros_est06 fills, which the count closing's
// lists and the closing report compare the label reads with. A balance stays
// on the connection until the next one replaces it.
namespace inventario {

namespace sql {
// The statement that fills the balance (its parameters are set by preparaSaldo).
QString preparaDados();
} // namespace sql

// Fills the balance through q, whose statement is sql::preparaDados(): every
// product of the storeroom, the cost table's prices.
void preparaSaldo(db::Query& q, const QDate& data, double codigoAlmoxarifado, double codigoEmpresa);

} // namespace inventario
