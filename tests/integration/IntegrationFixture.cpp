/*
 * Gives each integration test a freshly emptied and seeded PostgreSQL database. Two connections
 * divide the work: admin prepares and inspects rows, while sessao, named Data_Base, serves the
 * code under test with a clerk's rights. The helpers insert rows that refer to one another, so a
 * test calls them from the outside in: company, warehouse, inventory, inventory product, count.
 * Errors passed to the ui exception handler are collected in reported.
 */
#include "IntegrationFixture.h"

#include "UsuarioComum.h"
#include "ui/Guard.h"

namespace {

// CASCADE also empties tables that refer to these by foreign key. Sequences are not restarted, so
// generated ids keep growing from test to test; use the ids the helpers return instead of assuming
// 1.
const QString Reset =
    QStringLiteral("TRUNCATE orvex_mat.integracao_log, orvex_mat.integracao_recurso, orvex_mat.integracao_api,"
                   " orvex_pcp.inventario_codbar, orvex_pcp.inventario_contagem, orvex_pcp.inventario_produto,"
                   " orvex_pcp.inventario, orvex_pcp.lote_entrada, orvex_pcp.operacao_inventario, orvex_ven.produto,"
                   " orvex_mat.material, orvex_mat.unidade_medida, orvex_mat.almoxarifado, orvex_fis.empresa CASCADE");

} // namespace

// Order matters: admin must be open before exec() can clear and seed, and the seed rows must
// follow the truncation.
void IntegrationFixture::SetUp()
{
    // The tests of one suite pass the same name here, so rows left by an earlier test are possible
    // and Reset has to clear them.
    const QString conninfo = QString::fromStdString(
        testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name()));

    admin = std::make_unique<db::Database>(QStringLiteral("Admin"));
    admin->setParams({QStringLiteral("SERVER NAME=") + conninfo});
    admin->open();
    exec(Reset);
    // The units a product can name without further setup; produto() takes one of these codes.
    exec(QStringLiteral("INSERT INTO orvex_mat.unidade_medida VALUES ('CX', 'Caixa'), ('KG', 'Quilo')"));
    // Material 1 and operation 1 below are written as constants in the SQL of produto() and
    // inventario(), so these codes must change together.
    exec(QStringLiteral("INSERT INTO orvex_mat.material (codigo_material, descricao) VALUES (1, 'Carnes')"));
    exec(QStringLiteral("INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao)"
                        " VALUES (1, 'Contagem por produto', 'C')"));

    // Queries under test look the connection up by this name.
    sessao = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // The module's connection logs in as an ordinary user, as a clerk's does.
    sessao->setParams({QStringLiteral("SERVER NAME=")
                           + QString::fromStdString(testlogin::connInfoUsuario(conninfo.toStdString())),
                       QStringLiteral("USER NAME="), QStringLiteral("PASSWORD="), QStringLiteral("DEFAULT COMPANY=1")});
    // Assigned before open() so that it runs on connecting: from then on PostgreSQL checks rights
    // against the role instead of the login.
    sessao->afterConnect = [](db::Database& d) { d.execute(QStringLiteral("SET ROLE ORVEX_USER")); };
    sessao->open();

    // The handler captures this fixture, so TearDown has to remove it before the object goes away.
    ui::setExceptionHandler([this](const std::exception& error) {
        reported.push_back(QString::fromUtf8(error.what()));
    });
}

// Removes the handler first, as it points into this object, then closes the connections. Resetting
// an empty pointer does nothing, so this also works after a SetUp that stopped halfway.
void IntegrationFixture::TearDown()
{
    ui::setExceptionHandler({});
    sessao.reset();
    admin.reset();
}

// Runs as admin, outside the clerk's rights. Placeholders are positional here ($1, $2), whereas
// scalar() takes named ones.
void IntegrationFixture::exec(const QString& sql, const QVariantList& values)
{
    admin->execute(sql, values);
}

// Returns the first field of the first row, or an invalid QVariant when there is no row. Inserts
// with RETURNING go through here too, which is how the helpers learn new ids.
QVariant IntegrationFixture::scalar(const QString& sql, const QVariantList& values)
{
    // Named parameters, bound in order of first appearance.
    db::Query q(admin.get());
    q.setSql(sql);
    // Values match parameters by position: with ":nome, :url" the first value goes to nome. There
    // must not be more values than parameters.
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A null value clears the parameter, so NULL is sent and not a default such as 0 or "".
        if (values[i].isNull())
            q.params().at(i).clear();
        else
            q.params().at(i).setValue(values[i]);
    }
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// Returns the new id for use in recurso(). A missing url is stored as NULL, which differs from
// passing an empty string.
double IntegrationFixture::api(const QString& nome, const std::optional<QString>& url, const QString& usuario,
                               const QString& senha)
{
    return scalar(QStringLiteral("INSERT INTO orvex_mat.integracao_api (nome, url, usuario, senha)"
                                 " VALUES (:nome, :url, :usuario, :senha) RETURNING id_integracao_api"),
                  {nome, url ? QVariant(*url) : QVariant(), usuario, senha})
        .toDouble();
}

// idApi has to come from api(); the returned id is the one recursoRow() looks up.
double IntegrationFixture::recurso(double idApi, const QString& nome, const QString& servico)
{
    return scalar(QStringLiteral(
                      "INSERT INTO orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure)"
                      " VALUES (:api, :nome, :servico) RETURNING id_integracao_recurso"),
                  {idApi, nome, servico})
        .toDouble();
}

// SetUp creates no company. The session logs in with DEFAULT COMPANY=1, so a test that works in
// that company has to create code 1 itself.
void IntegrationFixture::empresa(int codigo)
{
    exec(QStringLiteral("INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES ($1, $2)"),
         {codigo, QStringLiteral("Empresa %1").arg(codigo)});
    // The clerk works in it: the log of its documents is theirs to write.
    exec(QStringLiteral("INSERT INTO orvex.permissao_empresa_usuario (usuario, codigo_empresa) VALUES ($1, $2)"),
         {QString::fromStdString(testlogin::usuario()), codigo});
}

// empresa is the code of a company, normally one made by empresa() beforehand.
void IntegrationFixture::almoxarifado(int codigo, int empresa)
{
    exec(QStringLiteral("INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
                        " VALUES ($1, $2, $3)"),
         {codigo, QStringLiteral("Almox %1").arg(codigo), empresa});
}

// The caller chooses sequencial, the key that inventarioProduto(), lote() and codbar() take;
// codigo is the separate, readable product code.
void IntegrationFixture::produto(double sequencial, const QString& codigo, const QString& unidade, int apuracao)
{
    exec(QStringLiteral("INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao,"
                        " codigo_unidade_medida, codigo_material, apuracao_quantidade_expedida)"
                        " VALUES ($1, $2, $3, $4, 1, $5)"),
         {sequencial, codigo, QStringLiteral("Produto ") + codigo, unidade, apuracao});
}

// The caller picks the id. data is text cast by PostgreSQL, so the form 2026-03-01 works.
void IntegrationFixture::inventario(double id, int almoxarifado, const QString& data)
{
    exec(QStringLiteral("INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, codigo_operacao)"
                        " VALUES ($1, $2::date, $3, 1)"),
         {id, data, almoxarifado});
}

// Unlike inventario(), the id comes from the sequence; pass the result to contagem().
double IntegrationFixture::inventarioProduto(double idInventario, double sequencial)
{
    return scalar(
               QStringLiteral(
                   "INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)"
                   " VALUES (nextval('orvex_pcp.sq_inventario_produto'), :inv, :seq)"
                   " RETURNING id_inventario_produto"),
               {idInventario, sequencial})
        .toDouble();
}

// peso may be a null QVariant and is then stored as NULL. The production and label dates are
// fixed, so results do not depend on the day of the run.
double IntegrationFixture::lote(double sequencial, int empresa, int almoxarifado, const QVariant& peso,
                                double quantidade)
{
    // Each lot in a test gets its own box number, since the counter moves on after every use.
    const double caixa = m_nextCaixa++;
    return scalar(QStringLiteral(
                      "INSERT INTO orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa,"
                      " codigo_almoxarifado, data_producao, data_etiqueta, peso, quantidade)"
                      " VALUES (:caixa, :seq, :empresa, :almox, DATE '2026-03-01', TIMESTAMP '2026-03-01 08:00',"
                      " :peso, :quantidade) RETURNING id_lote_entrada"),
                  {caixa, sequencial, empresa, almoxarifado, peso, quantidade})
        .toDouble();
}

// Links a lot to an inventory product, using the ids returned by lote() and inventarioProduto().
// The count number is fixed at 1, so second counts can't be set up with this helper.
void IntegrationFixture::contagem(double idInventarioProduto, double idLote)
{
    exec(QStringLiteral(
             "INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem)"
             " VALUES ($1, $2, 1)"),
         {idInventarioProduto, idLote});
}

// The barcode is derived from the product, 10 giving "CB10", so two calls for one product and
// inventory repeat the same code. Quantity and weight may each be null.
void IntegrationFixture::codbar(double idInventario, double sequencial, const QVariant& quantidade,
                                const QVariant& peso)
{
    exec(QStringLiteral(
             "INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso)"
             " VALUES ($1, $2, $3, $4, $5)"),
         {idInventario, QStringLiteral("CB%1").arg(sequencial), sequencial, quantidade, peso});
}

// Reads the log through admin, so the clerk's rights do not limit what a test sees. Rows come in
// id order.
std::vector<LogRow> IntegrationFixture::logRows()
{
    db::Query q(admin.get());
    q.setSql(
        QStringLiteral("SELECT id_integracao_log, id_integracao_recurso, identificador, chave, situacao, json_envio,"
                       " json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao"
                       " FROM orvex_mat.integracao_log ORDER BY id_integracao_log"));
    q.open();
    std::vector<LogRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        LogRow r;
        // Fields are read by position, so the indexes 0 to 9 must follow the column order of the
        // SELECT.
        r.id = q.field(0).asFloat();
        r.idRecurso = q.field(1).asFloat();
        r.identificador = q.field(2).asString();
        r.chave = q.field(3).asString();
        r.situacao = q.field(4).asString();
        r.jsonEnvio = q.field(5).asString();
        r.jsonRetorno = q.field(6).asString();
        r.mensagemRetorno = q.field(7).asString();
        r.resolve = static_cast<int>(q.field(8).asInteger());
        // Kept as a QVariant so that a test can tell NULL from a number.
        r.idResolve = q.field(9).value();
        rows.push_back(r);
    }
    return rows;
}

// Returns the integration pointer and the last message, in that order. An empty list means that no
// such row exists, which stays distinct from a row whose two values are NULL.
QVariantList IntegrationFixture::recursoRow(double idRecurso)
{
    db::Query q(admin.get());
    q.setSql(QStringLiteral("SELECT ponteiro_integracao, ultima_mensagem FROM orvex_mat.integracao_recurso"
                            " WHERE id_integracao_recurso = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(idRecurso);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.field(0).value(), q.field(1).value()};
}
