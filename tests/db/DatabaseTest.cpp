/*
 * Exercises the database object against a real PostgreSQL server: its parameters, opening and
 * closing, transactions and errors. Some tests use the connection the fixture provides, others
 * build their own object to control who owns the handle or to make the login fail. Queries find
 * their database by pointer or by alias and can trigger its login themselves. Raw libpq calls
 * check from outside what the layer did to a connection.
 */
#include "DbFixture.h"

#include "db/DbError.h"

#include <libpq-fe.h>

namespace {

class DatabaseTest : public DbFixture {};

TEST_F(DatabaseTest, ParametersAreNameValueLinesFoundWithoutCase)
{
    db::Database d("Outra");
    // Both line endings are accepted, and a key may contain a space. "PASSWORD=" counts as a
    // present parameter with an empty value, which hasParam tells apart from a missing one.
    d.setParamsText("LANGUAGE=2\r\nDEFAULT COMPANY=3\nPASSWORD=\n");
    EXPECT_EQ(d.params().size(), 3);
    EXPECT_EQ(d.param("language"), "2");
    EXPECT_EQ(d.param("Default Company"), "3");
    EXPECT_TRUE(d.hasParam("password"));
    EXPECT_EQ(d.param("password"), "");
    EXPECT_FALSE(d.hasParam("USER NAME"));
    d.setParamsText("");
    EXPECT_TRUE(d.params().isEmpty());
    // Objects are found by alias without regard to case, and an unknown alias gives null instead
    // of an exception.
    EXPECT_EQ(db::Database::find("OUTRA"), &d);
    EXPECT_EQ(db::Database::find("data_base"), database.get());
    EXPECT_EQ(db::Database::find("nenhuma"), nullptr);
}

TEST_F(DatabaseTest, AdoptedHandleIsUsedAndNeverClosed)
{
    // The test owns this raw connection and has to call PQfinish itself, after the adopting object
    // is gone.
    PGconn* host = PQconnectdb(testsupport::suiteDatabase("DatabaseTest").c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK);
    {
        // The inner scope destroys the object before the connection is checked, so the destructor
        // is covered as well as close().
        db::Database adopted("Host");
        bool afterConnectRan = false;
        adopted.afterConnect = [&](db::Database&) { afterConnectRan = true; };
        adopted.adoptHandle(host);
        EXPECT_THROW(adopted.setParams({"X=1"}), db::DbError) << "parameters only change without a handle";
        db::Query q(&adopted);
        q.setSql("select pg_backend_pid() as pid");
        q.open();
        // Equal backend process ids prove that the query ran on the adopted connection and did not
        // open a second one.
        EXPECT_EQ(q.fieldByName("pid").asInteger(), PQbackendPID(host));
        // Detaching gives up the handle without closing it, which makes setParams legal again; the
        // same handle can then be adopted once more.
        adopted.detachHandle();
        adopted.setParams({"X=1"});
        adopted.adoptHandle(host);
        adopted.close();
        EXPECT_FALSE(q.isActive()) << "closing the database closes its datasets";
        EXPECT_FALSE(afterConnectRan);
    }
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    // PQstatus reports what the client last knew, so a real statement is needed to show that the
    // server session still lives.
    PGresult* r = PQexec(host, "select 1");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << "the host's connection still works";
    PQclear(r);
    PQfinish(host);
}

TEST_F(DatabaseTest, UnreachableDatabaseNamesTheTargetAndNotThePassword)
{
    db::Database d("Remota");
    // A host that starts with a slash is a Unix socket directory to libpq, so the attempt fails
    // locally without a name lookup.
    d.setParams({"SERVER NAME=host=/nonexistent port=1 dbname=erp", "USER NAME=estoque", "PASSWORD=segredo123"});
    try {
        d.open();
        FAIL() << "connected to nothing";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("host=/nonexistent port=1 dbname=erp")) << e.what();
        EXPECT_TRUE(e.message().contains("estoque")) << e.what();
        EXPECT_FALSE(e.message().contains("segredo123")) << e.what();
        // A failed connect produces no PGresult that could carry an SQLSTATE, so the code has to
        // come from the layer.
        EXPECT_EQ(e.sqlState(), "08001");
    }
    EXPECT_FALSE(d.isConnected());
    db::Query q(&d);
    q.setSql("select 1");
    EXPECT_THROW(q.open(), db::DbError) << "a query on a closed database fails cleanly";
}

TEST_F(DatabaseTest, NoSecretReachesTheTargetOrTheConnectionFailure)
{
    // Every keyword libpq itself treats as secret, then the other shapes a
    // secret can take in SERVER NAME.
    QStringList serverNames;
    // The array ends at an entry with a null keyword, and a dispchar of "*" marks password fields.
    // The keywords are copied into the strings before the array is freed.
    PQconninfoOption* defaults = PQconndefaults();
    for (PQconninfoOption* o = defaults; o->keyword; ++o)
        if (o->dispchar && o->dispchar[0] == '*')
            serverNames
                << QStringLiteral("host=/nonexistent port=1 dbname=erp %1=Segr3do").arg(QLatin1String(o->keyword));
    PQconninfoFree(defaults);
    ASSERT_GE(serverNames.size(), 2) << "password and sslpassword at least";
    serverNames << "host=/nonexistent port=1 dbname=erp password='com espaço Segr3do'"
                << "host=/nonexistent port=1 dbname=erp sslpassword = 'a\\'Segr3do'"
                << "postgresql://estoque:Segr3do@%2Fnonexistent:1/erp"
                << "host=/nonexistent port=1 dbname=erp password=com espaço Segr3do" // malformed: libpq quotes pieces
                << "host=/nonexistent port=1 dbname=erp options='-c x=Segr3do'";
    for (const QString& server : std::as_const(serverNames)) {
        db::Database d("Remota");
        d.setParams({"SERVER NAME=" + server, "USER NAME=estoque", "PASSWORD=Segr3do"});
        // The target description is checked before the login and the exception text after it,
        // because either could expose the password.
        EXPECT_FALSE(d.describeTarget().contains("Segr3do"))
            << server.toStdString() << ": " << d.describeTarget().toStdString();
        try {
            d.open();
            ADD_FAILURE() << "connected to nothing: " << server.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Segr3do")) << e.what();
            EXPECT_TRUE(e.message().contains("Remota")) << e.what();
            EXPECT_EQ(e.sqlState(), "08001");
        }
    }
    db::Database d("Remota");
    d.setParams({"SERVER NAME=postgresql://estoque:Segr3do@%2Fnonexistent:1/erp?sslpassword=Segr3do"});
    // The URI is rewritten as keyword pairs: %2F decodes to a slash, the user moves to the end and
    // both passwords are dropped.
    EXPECT_EQ(d.describeTarget(), "host=/nonexistent port=1 dbname=erp user=estoque");
    d.setParams({"SERVER NAME=host='/tmp/com espaço' dbname=erp", "USER NAME=o'neil"});
    // Values with a space are quoted, and the apostrophe in o'neil is escaped with a backslash, as
    // libpq's keyword syntax requires.
    EXPECT_EQ(d.describeTarget(), "host='/tmp/com espaço' dbname=erp user='o\\'neil'");
}

TEST_F(DatabaseTest, TransactionStateIsReadFromTheConnection)
{
    EXPECT_FALSE(database->inTransaction());
    // A temporary table exists in a single session, so the statements here rely on sharing the
    // fixture's connection.
    exec("create temp table tx (n int)");
    database->startTransaction();
    EXPECT_TRUE(database->inTransaction());
    exec("insert into tx values (1)");
    database->rollback();
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(scalar("select count(*) from tx").toLongLong(), 0);

    // The layer did not issue this begin, so a flag set by startTransaction would miss it.
    exec("begin"); // opened behind the layer's back
    EXPECT_TRUE(database->inTransaction());
    EXPECT_THROW(exec("select 1/0"), db::DbError);
    EXPECT_TRUE(database->inTransaction()) << "a failed transaction is still open";
    database->rollback();

    database->startTransaction();
    exec("insert into tx values (9)");
    EXPECT_THROW(exec("select 1/0"), db::DbError);
    // PostgreSQL answers a commit of a failed transaction with a rollback and reports no error, so
    // commit() must notice this itself. The transaction is over afterwards, and no further
    // rollback is needed.
    EXPECT_THROW(database->commit(), db::DbError) << "a commit that the server turns into a rollback is a failure";
    EXPECT_FALSE(database->inTransaction());

    exec("insert into tx values (2)"); // outside a transaction: committed on its own
    // The rows 1 and 9 were rolled back, which leaves the row with 2.
    EXPECT_EQ(scalar("select count(*) from tx").toLongLong(), 1);
}

TEST_F(DatabaseTest, AfterConnectRunsOnOwnConnectAndItsFailureCloses)
{
    db::Database d("Propria");
    d.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testsupport::suiteDatabase("DatabaseTest"))});
    // The hook can already run statements on the new connection, and open() returns after it has
    // finished.
    d.afterConnect = [](db::Database& self) { self.execute("set application_name = 'depois'"); };
    d.open();
    auto name = d.execute("select current_setting('application_name')");
    EXPECT_STREQ(PQgetvalue(name.get(), 0, 0), "depois");
    d.close();
    d.afterConnect = [](db::Database& self) { self.execute("select * from tabela_que_nao_existe"); };
    // The login itself succeeds here; the exception from the hook passes through open(), which
    // leaves the object disconnected.
    EXPECT_THROW(d.open(), db::DbError);
    EXPECT_FALSE(d.isConnected());
}

TEST_F(DatabaseTest, AQueryOnADatabaseWithoutHandleLogsItIn)
{
    db::Database d("Propria");
    d.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testsupport::suiteDatabase("DatabaseTest"))});
    int logins = 0;
    d.afterConnect = [&](db::Database& self) {
        ++logins;
        self.execute("set application_name = 'depois'");
    };
    db::Query q;
    // The query is tied to the database by alias alone, in a different case, and nobody calls
    // d.open(): opening the query does the login.
    q.setDatabaseName("propria");
    q.setSql("select current_setting('application_name') nome");
    q.open();
    EXPECT_EQ(q.fieldByName("nome").asString(), "depois");
    EXPECT_TRUE(d.ownsHandle());
    q.close();
    q.setSql("select 1");
    q.execSQL();
    EXPECT_EQ(logins, 1) << "logged in once";

    // A failing after-connect step leaves no half-prepared session behind:
    // every statement tries the login again and reports the step's failure.
    d.close();
    d.afterConnect = [&](db::Database& self) {
        ++logins;
        self.execute("select * from tabela_que_nao_existe");
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            q.execSQL();
            FAIL() << "no error";
        } catch (const db::DbError& e) {
            // This is PostgreSQL's code for an undefined table, so the hook's own error reaches
            // the caller of execSQL.
            EXPECT_EQ(e.sqlState(), "42P01");
        }
        EXPECT_FALSE(d.isConnected());
    }
    // One successful login before, plus one for each of the two failed attempts.
    EXPECT_EQ(logins, 3);
}

TEST_F(DatabaseTest, LostConnectionIsAnErrorNotACrash)
{
    // The process id must be read through the fixture's connection, since that is the session to
    // be ended.
    auto pid = scalar("select pg_backend_pid()").toLongLong();
    db::Database killer("Killer");
    killer.setParams(database->params());
    killer.open();
    killer.execute("select pg_terminate_backend($1::int)", QVariantList{pid});
    try {
        // The client learns of the lost session when it next sends a statement, so the error
        // surfaces here.
        exec("select 1");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConnectionLoss()) << e.sqlState().toStdString() << " " << e.what();
    }
    // Asking for the transaction state has to work on a dead connection too, as cleanup code may
    // do so.
    EXPECT_NO_THROW(database->inTransaction());
}

} // namespace
