#pragma once

#include <QString>

// Statements of the count closing report. Both take :ID_INVENTARIO and read
// every label read of the inventory, whatever its count; a read of a product
// sold by weight or volume ("KG"/"LT") through one of its EAN codes of any
// company is listed as such, not counted. Balances are those the session
// prepared last (pkg_consulta_estoque.carrega_registros_est06).
namespace inventario::sql::relfechamento {

// One line per product and critique, with balance, read and difference.
QString qryRelFechamentoSint();
// One line per read (and per product without reads), grouped by product;
// the product's balance and difference repeated on each of its lines.
QString qryRelFechamento();
// The logo of a company (:codigo_empresa).
QString logotipoEmpresa();

} // namespace inventario::sql::relfechamento
