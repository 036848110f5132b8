// A cold store's database of the release before the module's objects had
// versions (tests/hostdb/fixtures/versao_1*.sql), in use: the demo, an
// inventory started with counts, one finished by that release's routines, a
// pending failure in the integration log. The current installer upgrades it
// in place; every row stays, and the windows' paths work on it afterwards.
#include "Instalacao.h"
#include "QtPrinters.h"
#include "UsuarioComum.h"
#include "db/DbError.h"

#include <QMap>

#include <libpq-fe.h>

#include <gtest/gtest.h>

namespace {

using instalacao::inventarioDb;
using instalacao::Saida;

// Checks an in-place database upgrade with Google Test, against a PostgreSQL database that SetUp
// builds anew for each test and TearDown drops. SetUp loads the fixtures, runs some routines of
// the loaded release, takes a Retrato of the rows and only then runs the upgrade, so each test
// body starts on an upgraded database. The tests then compare rows, compare schema dumps, and
// finish and undo inventories through a restricted login. Results are read through linhas and
// valor, which turn rows into plain strings that can be compared; emTransacao runs the user's
// statements and returns any server error as text.
const QString Banco = QStringLiteral("t_atualizacao");

// Each row becomes one string with its columns joined by '|', so a row of B and 1 reads "B|1", the
// form the expected values below use. An SQL null becomes the word null, which keeps it apart from
// an empty string but not from a text that really says null.
QStringList linhas(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    db::ResultPtr r = d.execute(sql, params);
    QStringList out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        QStringList cols;
        for (int col = 0; col < PQnfields(r.get()); ++col)
            cols << (PQgetisnull(r.get(), row, col) ? QStringLiteral("null")
                                                    : QString::fromUtf8(PQgetvalue(r.get(), row, col)));
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// Gives the first row in the same joined form. No row at all gives a null QString, while a row
// holding an SQL null gives "null".
QString valor(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    const QStringList l = linhas(d, sql, params);
    return l.isEmpty() ? QString() : l.first();
}

// The server's message when the statements fail, "" when they all succeed;
// they run in one transaction.
QString emTransacao(db::Database& d, const QStringList& comandos)
{
    try {
        d.execute(QStringLiteral("begin"));
        for (const QString& c : comandos)
            d.execute(c);
        d.execute(QStringLiteral("commit"));
    } catch (const db::DbError& e) {
        // PostgreSQL refuses further statements in a failed transaction until it ends, so without
        // this rollback the later calls on the same connection would fail too.
        d.execute(QStringLiteral("rollback"));
        // The SQLSTATE and message become the return value, so a failed EXPECT_EQ against ""
        // prints the server's own reason.
        return e.sqlState() + QStringLiteral(": ") + e.message();
    }
    // A null QString compares equal to "", which is what the callers expect on success.
    return {};
}

// Every row of every table of the module's schemas, as the columns it had
// before the upgrade (a later step may add columns), and every sequence.
struct Retrato {
    QMap<QString, QString> colunas; // table -> its column list
    // Keyed by the same table names as colunas, plus one entry for the sequences. The member hides
    // the free function of the same name, hence the ::linhas calls in this struct.
    QMap<QString, QStringList> linhas;

    // Reads the column lists from the catalog first, then the rows with those lists. Names go
    // through %I, so they arrive quoted where needed and can be pasted into the select of lerDe.
    // The backslash in the like pattern makes the underscore literal: only schemas starting with
    // pkg_ match.
    static Retrato de(db::Database& d)
    {
        Retrato r;
        for (const QString& l :
             linhas_(d,
                     "select format('%I.%I', c.table_schema, c.table_name),"
                     "       string_agg(format('%I', c.column_name), ', ' order by c.ordinal_position)"
                     "  from information_schema.columns c"
                     "  join information_schema.tables t using (table_schema, table_name)"
                     " where t.table_type = 'BASE TABLE'"
                     "   and (c.table_schema in ('orvex', 'orvex_fis', 'orvex_mat', 'orvex_ven', 'orvex_pcp')"
                     "        or c.table_schema like 'pkg\\_%')"
                     " group by 1")) {
            const QString tabela = l.section(QLatin1Char('|'), 0, 0);
            // Everything after the first '|' is the column list, for example "id_inventario,
            // data".
            r.colunas[tabela] = l.section(QLatin1Char('|'), 1);
        }
        r.lerDe(d);
        return r;
    }

    // The same tables and columns read again.
    Retrato outraVez(db::Database& d) const
    {
        Retrato r;
        // The column lists are copied, not queried again. A column or table added since then is
        // therefore ignored, while a dropped or renamed one makes the select fail instead of
        // passing unnoticed.
        r.colunas = colunas;
        r.lerDe(d);
        return r;
    }

private:
    static QStringList linhas_(db::Database& d, const char* sql) { return ::linhas(d, QString::fromUtf8(sql)); }

    void lerDe(db::Database& d)
    {
        // Each row is read as the text of a row value and sorted by that text, so a change in
        // physical row order does not count as a difference, while a lost or duplicated row does.
        for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
            linhas[it.key()] =
                ::linhas(d, QStringLiteral("select row(%1)::text from %2 order by 1").arg(it.value(), it.key()));
        // The parentheses keep this key apart from the table keys, which have the form
        // schema.table. A sequence not used yet has a null last_value and reads as null. The list
        // is queried afresh each time, so a sequence that an upgrade step adds outside the two
        // excluded schemas would show up as a difference.
        linhas[QStringLiteral("(sequences)")] =
            ::linhas(d,
                     QStringLiteral("select format('%I.%I', schemaname, sequencename), last_value from pg_sequences"
                                    " where schemaname not in ('public', 'inventario_db') order by 1"));
    }
};

class AtualizacaoTest : public ::testing::Test {
protected:
    // The order matters: the old routines must run before the upgrade replaces them, and the
    // snapshot must come after their work and before the upgrade. A failed ASSERT here keeps the
    // test body from running, but TearDown still runs.
    void SetUp() override
    {
        instalacao::criaBanco(Banco);
        const QString fixtures =
            QString::fromStdString(testsupport::sourceDir()) + QStringLiteral("/tests/hostdb/fixtures/");
        const Saida carga = instalacao::psql(
            Banco, {fixtures + QStringLiteral("versao_1.sql"), fixtures + QStringLiteral("versao_1_demo.sql")});
        ASSERT_EQ(carga.codigo, 0) << "loading the release of version 1: " << carga.texto.toStdString();
        banco = instalacao::conecta(Banco);
        db::Database& d = *banco;

        // That release's routines at work: inventory 3 finished by its label
        // reads, a pending failure logged; inventory 2 stays started, counted.
        estoqueAntesDoFim3 = linhas(d, "select l::text from orvex_pcp.lote_entrada l order by id_lote_entrada");
        d.execute(QStringLiteral("update orvex_pcp.inventario_produto set atualizar = 1 where id_inventario = 3"));
        d.execute(QStringLiteral("select pkg_inventario.finalizar_inventario_codbar(3, 1)"));
        d.execute(QStringLiteral("update orvex_pcp.inventario set situacao = 2 where id_inventario = 3"));
        d.execute(
            QStringLiteral("select pkg_integracao.grava_log(null, 1, null, 'inventario', '3', 'E', '{\"id\": 3}', '',"
                           " 'Connection refused', 1, 'Connection refused')"));

        antes = Retrato::de(d);
        const Saida s = inventarioDb(QStringLiteral("upgrade"), Banco);
        ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
        saidaUpgrade = s.texto;
    }

    void TearDown() override
    {
        // The test's own session is closed first, and the drop goes through another connection
        // because PostgreSQL does not drop the database a session is connected to. "if exists"
        // covers the second database, which only one test creates, and force ends sessions still
        // open.
        banco.reset();
        auto admin = instalacao::administrador();
        for (const QString& b : {Banco, QStringLiteral("t_atualizacao_nova")})
            admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(b));
    }

    std::unique_ptr<db::Database> banco;
    // Whole rows of lote_entrada as text, taken before inventory 3 is finished and compared after
    // its undo. Unlike Retrato this has no fixed column list, so a step that adds a column to that
    // table would change the text.
    QStringList estoqueAntesDoFim3;
    Retrato antes;
    QString saidaUpgrade;
};

TEST_F(AtualizacaoTest, KeepsEveryRowAndAnUpgradeAgainChangesNothing)
{
    EXPECT_TRUE(saidaUpgrade.contains(QStringLiteral("recorded version 1"))) << saidaUpgrade.toStdString();
    EXPECT_TRUE(saidaUpgrade.contains(QStringLiteral("applied the routines"))) << saidaUpgrade.toStdString();
    // The test has rows to lose.
    for (const char* tabela :
         {"orvex_pcp.lote_entrada", "orvex_pcp.hist_bloqueio_lote_entrada", "orvex_pcp.movimento_estoque",
          "orvex_pcp.lancamento_estoque", "orvex_pcp.ajuste_estoque_inventario", "orvex_pcp.inventario",
          "orvex_pcp.inventario_endereco", "orvex_pcp.inventario_produto", "orvex_pcp.inventario_contagem",
          "orvex_pcp.inventario_contagem_pallet", "orvex_pcp.inventario_codbar",
          "orvex_pcp.controle_contagem_inventario", "orvex_mat.integracao_log"})
        EXPECT_FALSE(antes.linhas.value(QString::fromUtf8(tabela)).isEmpty()) << tabela;

    const Retrato depois = antes.outraVez(*banco);
    // Walks the earlier snapshot's keys, so a failure names the table whose rows differ.
    for (auto it = antes.linhas.cbegin(); it != antes.linhas.cend(); ++it)
        EXPECT_EQ(depois.linhas.value(it.key()), it.value()) << it.key().toStdString();

    const Saida status = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(status.codigo, 0) << status.texto.toStdString();
    EXPECT_TRUE(status.texto.contains(QStringLiteral("database: version %1").arg(instalacao::versaoAtual())))
        << status.texto.toStdString();
    EXPECT_TRUE(status.texto.contains(
        QStringLiteral("roles orvex_user and orvex_coletor and their grants: as this release expects")))
        << status.texto.toStdString();
    EXPECT_TRUE(status.texto.endsWith(QStringLiteral("\ncurrent\n"))) << status.texto.toStdString();

    // Schema, history and rows are recorded after the first upgrade; the second run must leave all
    // three as they are. The ids in the history show even an extra entry with the same version and
    // type.
    const QString esquema = instalacao::esquema(Banco);
    const QStringList historico =
        linhas(*banco, QStringLiteral("select id, versao, tipo from inventario_db.historico order by id"));
    const Saida outra = inventarioDb(QStringLiteral("upgrade"), Banco);
    EXPECT_EQ(outra.codigo, 0) << outra.texto.toStdString();
    EXPECT_TRUE(outra.texto.contains(QStringLiteral("nothing to apply"))) << outra.texto.toStdString();
    EXPECT_EQ(instalacao::esquema(Banco), esquema);
    EXPECT_EQ(linhas(*banco, QStringLiteral("select id, versao, tipo from inventario_db.historico order by id")),
              historico);
    EXPECT_EQ(antes.outraVez(*banco).linhas, depois.linhas);
}

// The strong check of the steps and routines: what a fresh install builds and
// what an upgrade leaves are the same schema, grants and comments included.
TEST_F(AtualizacaoTest, LeavesTheSchemaOfAFreshInstall)
{
    instalacao::criaBanco(QStringLiteral("t_atualizacao_nova"), true);
    const QStringList nova = instalacao::esquema(QStringLiteral("t_atualizacao_nova")).split(QLatin1Char('\n'));
    const QStringList atualizada = instalacao::esquema(Banco).split(QLatin1Char('\n'));
    // Guards against two empty or truncated dumps comparing as equal.
    ASSERT_GT(nova.size(), 1000);
    // The comparison is sensitive to order, but the listing only looks for lines absent from the
    // other side. Dumps of a, b and b, a therefore fail with an empty list, which points to order
    // or repetition.
    if (nova != atualizada) {
        QStringList so;
        for (const QString& l : nova)
            if (!atualizada.contains(l))
                so << QStringLiteral("fresh only:    ") + l;
        for (const QString& l : atualizada)
            if (!nova.contains(l))
                so << QStringLiteral("upgraded only: ") + l;
        ADD_FAILURE() << "pg_dump --schema-only differs:\n" << so.mid(0, 60).join(QLatin1Char('\n')).toStdString();
    }
}

// As a clerk's login, through the routines the windows call.
TEST_F(AtualizacaoTest, FinishAndUndoWorkOnTheUpgradedDatabase)
{
    auto admin = instalacao::conecta(Banco, QStringLiteral("Admin"));
    const QString login = QString::fromStdString(testlogin::usuario());
    // Gives the login a permission row for every company.
    admin->execute(QStringLiteral("insert into orvex.permissao_empresa_usuario (usuario, codigo_empresa)"
                                  " select $1, codigo_empresa from orvex_fis.empresa"),
                   {login});
    db::Database usuario(QStringLiteral("Usuario"));
    usuario.setParams(
        {QStringLiteral("SERVER NAME=")
         + QString::fromStdString(testlogin::connInfoUsuario(testsupport::connInfoFor(Banco.toStdString())))});
    // The hook must be set before open(), since it runs on connecting. From then on the server
    // checks this session's statements against the role's privileges, not the login's own.
    usuario.afterConnect = [](db::Database& b) { b.execute(QStringLiteral("SET ROLE ORVEX_USER")); };
    usuario.open();
    // Read through the admin session, which sees only what emTransacao has committed.
    const auto estoque = [&] {
        return linhas(*admin, "select l::text from orvex_pcp.lote_entrada l order by id_lote_entrada");
    };

    // Undone by this release what that release finished.
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.desfaz_finalizar_inventario(3, 1)",
                           "update orvex_pcp.inventario set situacao = 1 where id_inventario = 3"}),
              "");
    EXPECT_EQ(estoque(), estoqueAntesDoFim3);
    // The undo has to remove the movements themselves, not balance them with opposite ones.
    EXPECT_EQ(valor(*admin, "select count(*) from orvex_pcp.movimento_estoque where id_inventario = 3"), "0");

    // The started inventory with that release's counts: compared, marked,
    // finished and undone.
    const QStringList inicio = estoque();
    // The marks are committed here and read by the finish in the next transaction. The table is
    // named with its schema, so it is not a session's temporary table and the marks outlast the
    // commit.
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.gera_temp_contagem_endereco(2, 1)",
                           "update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
                           " where id_inventario = 2"}),
              "");
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.finalizar_inventario(2, 1)",
                           "update orvex_pcp.inventario set situacao = 2 where id_inventario = 2"}),
              "");
    // Grouping gives each type once, so a missing type fails as much as an unexpected one.
    EXPECT_EQ(
        linhas(*admin,
               "select tipo_movimento from orvex_pcp.movimento_estoque where id_inventario = 2 group by 1 order by 1"),
        QStringList({"B", "D", "M"}));
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.desfaz_finalizar_inventario(2, 1)",
                           "update orvex_pcp.inventario set situacao = 1 where id_inventario = 2"}),
              "");
    EXPECT_EQ(estoque(), inicio);

    // A new inventory of the freezing tunnel: created and started by the
    // user, counted by a station (one box missing), finished and undone.
    const QString id = valor(usuario, "select nextval('orvex_pcp.sq_inventario')");
    EXPECT_EQ(emTransacao(usuario,
                          {"insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
                           " custo_medio, tipo_operacao, id_motivo_inventario, codigo_operacao)"
                           " values ("
                               + id + ", current_date, 11, 0, 0, 'I', 1, 1)",
                           "select pkg_inventario.incluir_produtos_almoxarifado(" + id + ")"}),
              "");
    // Situacao goes from 0 at creation to 1 at the start and 2 at the finish; an undo sets it back
    // to 1. Count number 1 is released here, the number the rows inserted next carry.
    EXPECT_EQ(emTransacao(usuario,
                          {"update orvex_pcp.inventario set situacao = 1, data_inicio_contagem = localtimestamp(0)"
                           " where id_inventario = "
                               + id,
                           "insert into orvex_pcp.controle_contagem_inventario (id_controle_contagem_inventari,"
                           " id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)"
                           " values (nextval('orvex_pcp.sq_controle_contagem_inventari'), "
                               + id
                               + ", 1,"
                                 " localtimestamp(0), 'BALCAO')"}),
              "");
    // Counts every live lot of warehouse 11 whose product is in the inventory, except the one with
    // the lowest id: of lots 5, 6 and 7, only 6 and 7 are counted.
    admin->execute(
        QStringLiteral(
            "insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem)"
            " select ip.id_inventario_produto, l.id_lote_entrada, 1 from orvex_pcp.lote_entrada l"
            " join orvex_pcp.inventario_produto ip on ip.sequencial_produto = l.sequencial_produto"
            "  and ip.id_inventario = $1::numeric"
            " where l.codigo_almoxarifado = 11 and l.cancelado = 0 and l.expedido = 0"
            "   and l.id_lote_entrada > (select min(id_lote_entrada) from orvex_pcp.lote_entrada"
            "                             where codigo_almoxarifado = 11 and cancelado = 0 and expedido = 0)"),
        {id});
    const QStringList antesDoFim = estoque();
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.finalizar_inventario(" + id + ", 1)",
                           "update orvex_pcp.inventario set situacao = 2 where id_inventario = " + id}),
              "");
    // One group with one movement: the uncounted lot is the only one that may move, and the
    // counted ones must leave no trace here.
    EXPECT_EQ(
        linhas(*admin,
               "select tipo_movimento, count(*) from orvex_pcp.movimento_estoque where id_inventario = $1::numeric"
               " group by 1",
               {id}),
        QStringList{"B|1"});
    EXPECT_EQ(emTransacao(usuario,
                          {"select pkg_inventario.desfaz_finalizar_inventario(" + id + ", 1)",
                           "update orvex_pcp.inventario set situacao = 1 where id_inventario = " + id}),
              "");
    EXPECT_EQ(estoque(), antesDoFim);
}

} // namespace
