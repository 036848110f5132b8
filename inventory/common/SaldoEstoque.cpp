/*
 * Builds and runs the one statement that fills the session's stock balance: preparaSaldo sets all
 * eight parameters that preparaDados names, so the query it is given must already hold that text.
 */
#include "inventory/common/SaldoEstoque.h"

#include "db/Query.h"

#include <QDate>

namespace inventario {

QString sql::preparaDados()
{
    // Casts fix the argument types in the statement itself, whatever type each parameter is bound
    // with.
    return QStringLiteral(
        "SELECT pkg_consulta_estoque.carrega_registros_est06(cast(:custo AS numeric), cast(:data_base AS date),"
        " cast(:tabela_preco_estoque AS numeric), cast(:codigo_almoxarifado AS numeric),"
        " cast(:codigo_empresa AS numeric), cast(:linha AS numeric), cast(:grupo_sif AS numeric),"
        " cast(:sequencial_produto AS numeric))");
}

void preparaSaldo(db::Query& q, const QDate& data, double codigoAlmoxarifado, double codigoEmpresa)
{
    q.close();
    // Date, storeroom and company carry the caller's values; the other five parameters go as zero.
    q.paramByName(QStringLiteral("custo")).setAsFloat(0);
    q.paramByName(QStringLiteral("data_base")).setAsDate(data);
    q.paramByName(QStringLiteral("tabela_preco_estoque")).setAsFloat(0);
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(codigoAlmoxarifado);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.paramByName(QStringLiteral("linha")).setAsFloat(0);
    q.paramByName(QStringLiteral("grupo_sif")).setAsFloat(0);
    q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(0);
    q.execSQL();
}

} // namespace inventario
