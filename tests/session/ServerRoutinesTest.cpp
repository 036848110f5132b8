/*
 * Calls the server helper functions on the fixture's live session and checks what they return,
 * store or throw. Many of them depend on session state, such as the current company or rows kept
 * under a key, so a test sets that state first and reads the result back with its own query.
 * Changes to shared tables go through the administrator. The functions report failure differently:
 * the logo comes back as a null image, sequences and list values throw, and calls to the ERP show
 * a message and return false.
 */
#include "SessionFixture.h"

#include "ScriptedInteraction.h"
using testsupport::ScriptedInteraction;
#include "core/Convert.h"
#include "db/DbError.h"
#include "session/ServerRoutines.h"

#include <QBuffer>
#include <QImage>

namespace {

class ServerRoutinesTest : public SessionFixture {};

TEST_F(ServerRoutinesTest, NomeEmpresa)
{
    // Zero and negative numbers stand for all companies, whereas a positive number with no company
    // gives an empty name.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
    EXPECT_EQ(NomeEmpresa(1), "FRIGORÍFICO SERRA AZUL LTDA");
    EXPECT_EQ(NomeEmpresa(99), "");
}

TEST_F(ServerRoutinesTest, LogotipoEmpresaOfTheCurrentCompany)
{
    admin("update orvex_fis.empresa set logotipo = null where codigo_empresa = 2");
    // LogotipoEmpresa takes no argument and uses the session's company, so company 2 has to be
    // made current first.
    dataModule->SetEmpresa(2);
    EXPECT_TRUE(LogotipoEmpresa().isNull());

    // A PNG built in memory; getting 8 by 4 back shows that the stored bytes were decoded as a
    // picture.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "PNG");
    admin("update orvex_fis.empresa set logotipo = $1 where codigo_empresa = 2", {png});
    EXPECT_EQ(LogotipoEmpresa().size(), QSize(8, 4));

    dataModule->Database1->close(); // any failure: no picture, no message
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(ServerRoutinesTest, SessionValues)
{
    EXPECT_EQ(UsuarioOracle(), scalar("select session_user").toString());
    EXPECT_EQ(EmpresaAtual(), QVariant(1)) << "DEFAULT COMPANY=1 set at connect";
    EXPECT_EQ(EmpresaAtual().typeId(), QMetaType::Int);
    dataModule->SetEmpresa(2);
    EXPECT_EQ(EmpresaAtual(), QVariant(2));
    const QDateTime server = DataHoraServidor();
    EXPECT_EQ(server.time().msec(), 0);
    // The two times are read by separate queries, so a difference of up to two seconds is
    // accepted.
    EXPECT_LE(
        std::abs(server.secsTo(QDateTime::fromString(scalar("select localtimestamp(0)").toString(), Qt::ISODate))), 2);
}

TEST_F(ServerRoutinesTest, BuscaValorReturnsNullForNoRow)
{
    EXPECT_EQ(BuscaValor("orvex_fis.empresa", "razao_social", "codigo_empresa", "", 2).toString(),
              "Entreposto Frio Sul S.A.");
    EXPECT_TRUE(BuscaValor("orvex_fis.empresa", "razao_social", "codigo_empresa", "", 77).isNull());
    // The extra condition is combined with the key: company 2 exists but fails "codigo_empresa >
    // 5", so no row is left and the result is null.
    EXPECT_TRUE(BuscaValor("orvex_fis.empresa", "razao_social", "codigo_empresa", "codigo_empresa > 5", 2).isNull());
    // The result column may be an expression and the key may be text: company 2 is found by its
    // name and gives 2 * 1.5 = 3.0.
    const QVariant number =
        BuscaValor("orvex_fis.empresa", "codigo_empresa * 1.5", "razao_social", "", "Entreposto Frio Sul S.A.");
    EXPECT_DOUBLE_EQ(number.toDouble(), 3.0);
}

TEST_F(ServerRoutinesTest, ProximoValorSequenceTrimsAndNamesTheSequence)
{
    const double a = ProximoValorSequence("  orvex_pcp.sq_inventario ");
    // Neither the blanks nor the letter case make it another sequence, so this call draws the
    // number right after a.
    const double b = ProximoValorSequence("ORVEX_PCP.SQ_INVENTARIO");
    EXPECT_EQ(b, a + 1);

    // A sequence the users' role may not use, made by the superuser.
    PGconn* admin = PQconnectdb(conninfo.c_str());
    PQclear(PQexec(admin, "create sequence if not exists public.sq_sem_permissao"));
    struct Case {
        const char* name;
        const char* sqlState; // nullptr: reported as a missing sequence
    };
    // An unknown sequence, an unknown schema, a table and a text that is no name at all are all
    // reported as a missing sequence. A refused permission must keep its own SQLSTATE, 42501, or
    // the user would be told that an existing sequence is missing.
    const std::vector<Case> cases{
        {"  orvex_pcp.sq_nao_existe  ", nullptr},
        {"esquema_nao_existe.sq_x", nullptr},
        {"orvex_pcp.inventario", nullptr}, // a table, no sequence
        {"x; drop table y", nullptr},
        {"public.sq_sem_permissao", "42501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ProximoValorSequence(c.name);
            FAIL() << "no error";
        } catch (const db::DbError& e) {
            if (c.sqlState) {
                EXPECT_EQ(e.sqlState(), c.sqlState) << e.what();
                EXPECT_FALSE(e.message().contains("não existe!"));
            } else {
                // The message carries the trimmed name, so the first case reads "Sequence
                // orvex_pcp.sq_nao_existe não existe!".
                EXPECT_EQ(e.message(), "Sequence " + QString(c.name).trimmed() + " não existe!");
            }
        }
    }

    // A lost connection is passed on as one.
    const QByteArray pid = scalar("select pg_backend_pid()").toString().toUtf8();
    // The array only points into pid's buffer, so pid must stay alive until the call below has
    // returned.
    const char* values[] = {pid.constData()};
    // The superuser's connection ends the server process of the user's session. The client side is
    // not closed, so the loss shows up only at the next statement, inside ProximoValorSequence.
    PQclear(PQexecParams(admin, "select pg_terminate_backend($1::int)", 1, nullptr, values, nullptr, nullptr, 0));
    PQfinish(admin);
    try {
        ProximoValorSequence("orvex_pcp.sq_inventario");
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().contains("não existe!")) << e.what();
        EXPECT_FALSE(e.sqlState().isEmpty());
    }
}

TEST_F(ServerRoutinesTest, ClausulaInStoresByTypeAndRefusesOthers)
{
    struct Case {
        const char* name;
        QVariant value;
        const char* stored; // "coluna=valor", or nullptr when refused
    };
    // Accepted values go to one of three columns: numero, data or caracter. A time alone is stored
    // on 30/12/1899, day zero of OLE Automation dates. Acceptance goes by type and not by size: a
    // byte 9 is stored, but a 64-bit 5 is refused although it would fit.
    const std::vector<Case> cases{
        {"small integer", QVariant::fromValue<short>(-4), "numero=-4"},
        {"integer", QVariant(int(3)), "numero=3"},
        {"single", QVariant::fromValue<float>(0.5f), "numero=0.5"},
        {"double", QVariant(2.5), "numero=2.5"},
        {"byte", QVariant::fromValue<uchar>(9), "numero=9"},
        {"date", QVariant(QDate(2026, 12, 31)), "data=31/12/2026 00:00:00"},
        {"date and time", QVariant(QDateTime(QDate(2026, 1, 2), QTime(7, 5, 9))), "data=02/01/2026 07:05:09"},
        {"time alone", QVariant(QTime(10, 30, 0)), "data=30/12/1899 10:30:00"},
        {"text", QVariant(QStringLiteral("d'água")), "caracter=d'água"},
        {"null", QVariant(), nullptr},
        {"boolean", QVariant(true), nullptr},
        {"unsigned 16-bit", QVariant::fromValue<ushort>(5), nullptr},
        {"unsigned 32-bit", QVariant(uint(5)), nullptr},
        {"64-bit integer", QVariant(qlonglong(5)), nullptr},
        {"unsigned 64-bit", QVariant(qulonglong(5)), nullptr},
        {"signed byte", QVariant::fromValue<signed char>(5), nullptr},
        {"bytes", QVariant(QByteArray("ab")), nullptr},
    };
    // Joining text with null gives null in SQL, so coalesce skips the empty columns and names the
    // one that was filled. More than one row would appear joined by "|", and no row at all gives
    // null.
    const QString stored = QStringLiteral(
        "select string_agg(coalesce('numero=' || numero, 'data=' || to_char(data, 'DD/MM/YYYY HH24:MI:SS'),"
        " 'caracter=' || caracter), '|') from orvex.clausula_in where chave = 7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the key before each case, so a value from the previous case cannot be taken for
        // this one's result.
        ExcluiClausulaIn(7);
        try {
            InsereClausulaIn(7, c.value);
            EXPECT_NE(c.stored, nullptr) << "accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(c.stored, nullptr) << e.what();
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
        // For a refused value the expected result is null, which the query gives only when no row
        // was written.
        EXPECT_EQ(scalar(stored), c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant())
            << "a refused value writes nothing";
    }
    ExcluiClausulaIn(7);
    EXPECT_EQ(scalar("select count(*) from orvex.clausula_in where chave = 7").toInt(), 0);
}

TEST_F(ServerRoutinesTest, SessionRowsAndClausulaInAreInvisibleToOtherSessions)
{
    exec("insert into orvex.orvex_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    InsereClausulaIn(5, QStringLiteral("x"));
    // The other session logs in as the superuser, so a count of 0 comes from the separation of
    // sessions and not from a lack of rights.
    PGconn* other = PQconnectdb(conninfo.c_str());
    for (const char* sql : {"select count(*) from orvex.orvex_session", "select count(*) from orvex.clausula_in"}) {
        PGresult* r = PQexec(other, sql);
        EXPECT_STREQ(PQgetvalue(r, 0, 0), "0") << sql;
        PQclear(r);
    }
    PQfinish(other);
    // The session that wrote the row still sees it, which rules out that the counts were 0 because
    // nothing was stored.
    EXPECT_EQ(ParametrosSessaoBDE(), "LANGUAGE=2");
}

TEST_F(ServerRoutinesTest, ParametrosSessaoBDEInOrderAndConsumed)
{
    // Starts from an empty table, so rows left by earlier work in this session cannot enter the
    // expected text.
    exec("delete from orvex.orvex_session");
    // The rows are inserted out of order and n_value, 1 to 4, decides their place in the result.
    // The *BDE* marks are removed at both ends of "*BDE*SERVER NAME*BDE*", and a null value leaves
    // "PASSWORD=" with nothing after it. OUTRO has no mark, so it is neither returned nor deleted.
    exec("insert into orvex.orvex_session (name, c_value, n_value) values"
         " ('*BDE*USER NAME', 'estoque', 3), ('*BDE*LANGUAGE', '2', 1), ('OUTRO', 'fica', 0),"
         " ('*BDE*SERVER NAME*BDE*', 'host=x', 2), ('*BDE*PASSWORD', null, 4)");
    EXPECT_EQ(ParametrosSessaoBDE(), "LANGUAGE=2\nSERVER NAME=host=x\nUSER NAME=estoque\nPASSWORD=");
    // The first call deleted the rows it returned, so a second one finds none.
    EXPECT_EQ(ParametrosSessaoBDE(), "");
    EXPECT_EQ(scalar("select string_agg(name, ',') from orvex.orvex_session").toString(), "OUTRO");
}

TEST_F(ServerRoutinesTest, DataSetAlterado)
{
    exec("create temp table t (id numeric, nome varchar(20), foto bytea)");
    exec("insert into t values (1, 'a', null)");
    EXPECT_FALSE(DataSetAlterado(nullptr));
    db::Query q;
    // A temporary table is visible only in the session that created it, so the query has to use
    // that same connection.
    q.setDatabaseName("Data_Base");
    q.setSql("select * from t");
    EXPECT_FALSE(DataSetAlterado(&q)) << "closed";
    q.open();
    EXPECT_FALSE(DataSetAlterado(&q)) << "browse";
    q.edit();
    // Assigning a field is not enough to count as a change: the new value is compared with the old
    // one, and here both are "a".
    q.fieldByName("nome").setAsString("a");
    EXPECT_FALSE(DataSetAlterado(&q)) << "retyped with its old value";
    q.fieldByName("nome").setAsString("b");
    EXPECT_TRUE(DataSetAlterado(&q));
    // Discards the pending edit, so the next case starts from an unchanged record.
    q.cancel();
    q.edit();
    q.fieldByName("foto").setValue(QByteArray("x"));
    EXPECT_TRUE(DataSetAlterado(&q)) << "binary marked modified";
    q.cancel();
    q.append();
    // A new record is compared with nulls, so it counts as changed only once a field receives a
    // value.
    EXPECT_FALSE(DataSetAlterado(&q)) << "new record, all null";
    q.fieldByName("id").setAsFloat(2);
    EXPECT_TRUE(DataSetAlterado(&q));
}

TEST_F(ServerRoutinesTest, IntegrationSwitches)
{
    admin("delete from orvex_mat.integracao_recurso");
    admin("delete from orvex_mat.integracao_api");
    EXPECT_FALSE(ExisteIntegracaoProtheus());
    // The Protheus entry starts without a url and the other one has it, so the checks below can
    // tell a missing address from a missing name.
    admin("insert into orvex_mat.integracao_api (id_integracao_api, nome, url) values"
          " (1, 'Protheus ERP', null), (2, 'Webhooks Talvoren', 'http://127.0.0.1:1/api')");
    admin(
        "insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso) values (1, 'INVENTARIO'), (2, 'Inventario')");
    EXPECT_FALSE(ExisteIntegracaoProtheus()) << "no url";
    EXPECT_TRUE(ExisteRecursoApi("webhooks", "INVENTARIO")) << "api as substring, resource without case";
    // The resource name must match as a whole, unlike the name of the API, where a part is enough.
    EXPECT_FALSE(ExisteRecursoApi("webhooks", "Invent"));
    EXPECT_FALSE(ExisteRecursoApi("protheus", "inventario")) << "no url";
    // Only the url changes here, so it alone turns the integration on.
    admin("update orvex_mat.integracao_api set url = 'http://erp' where id_integracao_api = 1");
    EXPECT_TRUE(ExisteIntegracaoProtheus());
}

class ExecutaRecursoProtheusTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Objects of the fake ERP, made by the administrator; the calls land
        // in a temporary table of the user's own session.
        admin("delete from orvex_mat.integracao_recurso");
        admin("delete from orvex_mat.integracao_api");
        exec("create temp table chamadas (args text)");
        admin("create schema if not exists erp_teste");
        // PostgreSQL normally checks the body of an SQL routine when it is created, and the
        // administrator's session has no chamadas table. With the check off, the name is resolved
        // at the call, in the user's session.
        admin("set check_function_bodies = off"); // chamadas is the user's
        admin("create or replace procedure erp_teste.registra(a text, b text) language sql"
              " as $$ insert into chamadas values (a || '|' || b) $$");
        admin("create or replace procedure erp_teste.registra3(a text, b text, c text) language sql"
              " as $$ insert into chamadas values (a || '|' || b || '|' || c) $$");
        // Raises an error that contains its first argument, so a test can recognise its own call
        // in the message shown.
        admin("create or replace function erp_teste.falha(a text, b text) returns void language plpgsql"
              " as $$ begin raise exception 'Documento % recusado', a; end $$");
        admin(
            "insert into orvex_mat.integracao_api (id_integracao_api, nome, url) values (1, 'PROTHEUS', 'http://erp')");
        // DESOSSA holds a second statement after the procedure name and QUARTEIO names a routine
        // that does not exist. GRUPO gets no row, for the case of a resource that is not
        // configured.
        admin("insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure) values"
              " (1, 'RECLASSIFICACAO', 'erp_teste.registra3'), (1, 'INVENTARIO', 'erp_teste.registra'),"
              " (1, 'ABATE', 'erp_teste.falha'), (1, 'DESOSSA', 'erp_teste.registra; drop table chamadas'),"
              " (1, 'QUARTEIO', 'erp_teste.nao_existe')");
        admin("grant usage on schema erp_teste to orvex_user");
        // This grant covers only routines that already exist, so it has to follow their creation.
        admin("grant execute on all routines in schema erp_teste to orvex_user");
    }
    QString calls() { return scalar("select string_agg(args, ';') from chamadas").toString(); }
    ScriptedInteraction seam;
};

TEST_F(ExecutaRecursoProtheusTest, ArgumentsAreBoundAndTheExtraOnlyForReclassificacao)
{
    // The third argument selects the operation letter: 0 gives I, 1 gives U and 3 gives an empty
    // text. The quote in "D'Ávila" arrives unchanged because values are bound and not pasted into
    // the statement.
    EXPECT_TRUE(ExecutaRecursoProtheus(riRECLASSIFICACAO, "D'Ávila", 0, "extra"));
    EXPECT_TRUE(ExecutaRecursoProtheus(riINVENTARIO, "42", 1, "ignorado"));
    EXPECT_TRUE(ExecutaRecursoProtheus(riINVENTARIO, "43", 3, ""));
    EXPECT_EQ(calls(), "D'Ávila|I|extra;42|U;43|");
}

TEST_F(ExecutaRecursoProtheusTest, FailuresAreShownAndGiveFalse)
{
    const QString info = ".:: Informação ::.";
    seam.expectMessage("Recurso (GRUPO) não lozalizado no Console de Integração. Por favor verifique.", ui::mrOk);
    EXPECT_FALSE(ExecutaRecursoProtheus(riGRUPO, "1", 0, ""));
    seam.expectMessage("Documento 7 recusado", ui::mrOk);
    EXPECT_FALSE(ExecutaRecursoProtheus(riABATE, "7", 2, ""));
    // The text after the semicolon makes this an invalid name, and it is refused before the server
    // runs anything; the count on chamadas below would fail if the table had been dropped.
    seam.expectMessage("Nome de procedimento inválido", ui::mrOk);
    EXPECT_FALSE(ExecutaRecursoProtheus(riDESOSSA, "8", 0, ""));
    // This name is well formed, so it passes the name check and fails only because there is no
    // such routine.
    seam.expectMessage("não existe", ui::mrOk);
    EXPECT_FALSE(ExecutaRecursoProtheus(riQUARTEIO, "9", 0, ""));
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(scalar("select count(*) from chamadas").toInt(), 0) << "the table survived the name check";
    for (const auto& shown : seam.shown())
        EXPECT_EQ(shown.caption, info);
}

// Needs no database, hence the plain TEST without a fixture.
TEST(Iif, ConvertsTheConditionLikeAVariant)
{
    // Numbers count as true unless they are zero, so 2.5 picks the first value. The words true and
    // false are accepted in capitals or small letters, while null and other words such as "talvez"
    // throw and do not pass for false.
    EXPECT_EQ(Iif(true, "a", "b"), QVariant("a"));
    EXPECT_EQ(Iif(0, "a", "b"), QVariant("b"));
    EXPECT_EQ(Iif(2.5, 1, 2), QVariant(1));
    EXPECT_EQ(Iif("TRUE", 1, 2), QVariant(1));
    EXPECT_EQ(Iif("false", 1, 2), QVariant(2));
    EXPECT_THROW(Iif(QVariant(), 1, 2), core::ConvertError);
    EXPECT_THROW(Iif("talvez", 1, 2), core::ConvertError);
}

} // namespace
