/*
 * Exercises the query object on a small temporary table: typed fields and parameters, navigation,
 * editing, events and cached updates. A query loads rows, edits change them locally, and an update
 * object supplies the SQL that writes them back, either on post or later through applyUpdates.
 * Helper queries read the table separately, so the tests can compare the local rows with what the
 * server holds. Setup, helpers and tests share one connection, which the temporary table requires.
 */
#include "DbFixture.h"

#include "core/Abort.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDate>

using db::FieldKind;
using db::Query;

namespace {

class QueryTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base setup has to come first, since exec needs the connection it provides.
        DbFixture::SetUp();
        exec("create temp table item (id numeric primary key, nome varchar(40), peso numeric(12,3),"
             " qtd int4, dia date, quando timestamp(0), foto bytea)");
        exec(
            "insert into item values (1, 'Picanha', 1.250, 3, '2026-01-31', '2026-01-31 10:20:30', '\\x0102'),"
            " (2, 'Alcatra', null, null, null, null, null), (3, 'Cupim', 12, 1, '2026-02-01', '2026-02-01 00:00:00', null)");
        // Parameters are matched to fields by name without regard to case. An OLD_ prefix selects
        // the value from before the edit, so a changed key still finds its row.
        update.insertSql = {"insert into item (id, nome, peso) values (:ID, :NOME, :PESO)"};
        update.modifySql = {"update item set nome = :NOME, peso = :PESO where id = :OLD_ID"};
        update.deleteSql = {"delete from item where id = :OLD_ID"};
    }

    std::unique_ptr<Query> items()
    {
        // The order by is needed because tests address rows by position: 0 is Picanha, 1 Alcatra,
        // 2 Cupim.
        auto q = query("select id, nome, peso, qtd, dia, quando, foto from item order by id");
        q->setObjectName("Q_Item");
        return q;
    }

    QStringList names()
    {
        QStringList out;
        // A fresh query reads the server's rows, so pending changes in another query's cache do
        // not show up here.
        auto q = query("select nome from item order by id");
        q->open();
        for (; !q->eof(); q->next())
            out << q->field(0).asString();
        return out;
    }

    // Handed to queries by address; as a fixture member it outlives the queries local to a test.
    db::UpdateSql update;
};

TEST_F(QueryTest, FieldKindsAndValuesFollowTheColumnTypes)
{
    auto q = items();
    q->open();
    ASSERT_EQ(q->recordCount(), 3);
    // numeric columns become Float, and the mixed spellings show that field lookup ignores case.
    const std::vector<std::pair<const char*, FieldKind>> kinds{
        {"ID", FieldKind::Float},    {"nome", FieldKind::Text}, {"Peso", FieldKind::Float},
        {"qtd", FieldKind::Integer}, {"dia", FieldKind::Date},  {"quando", FieldKind::DateTime},
        {"foto", FieldKind::Binary}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(q->fieldByName(name).kind(), kind) << name;

    EXPECT_DOUBLE_EQ(q->fieldByName("peso").asFloat(), 1.25);
    // The stored 1.250 prints with a decimal comma and without its trailing zero. The display
    // format then brings back three decimals in displayText.
    EXPECT_EQ(q->fieldByName("peso").asString(), "1,25");
    q->fieldByName("peso").displayFormat = ",0.000";
    EXPECT_EQ(q->fieldByName("peso").displayText(), "1,250");
    EXPECT_EQ(q->fieldByName("dia").asDate(), QDate(2026, 1, 31));
    EXPECT_EQ(q->fieldByName("quando").asString(), "31/01/2026 10:20:30");
    EXPECT_EQ(q->fieldByName("foto").asBytes(), QByteArray("\x01\x02", 2));

    q->next(); // nulls
    for (const char* name : {"peso", "qtd", "dia", "quando", "foto"}) {
        EXPECT_TRUE(q->fieldByName(name).isNull()) << name;
        EXPECT_EQ(q->fieldByName(name).asString(), "") << name;
    }
    // A null reads as 0 or an empty string, so isNull is what tells it apart from a stored zero.
    EXPECT_EQ(q->fieldByName("peso").asFloat(), 0);
    EXPECT_EQ(q->fieldByName("qtd").asInteger(), 0);

    q->next(); // midnight prints without time; an integral numeric has no decimals
    EXPECT_EQ(q->fieldByName("quando").asString(), "01/02/2026");
    EXPECT_EQ(q->fieldByName("peso").asString(), "12");
}

TEST_F(QueryTest, TypedParametersReachTheServerAsBound)
{
    // The name f occurs twice but is bound once, and both places receive 2.5. The casts give the
    // server a type for parameters whose context does not settle it.
    auto q = query("select :f::numeric * 2 as f, :i::int8 + 1 as i, :t || '!' as t, :d::date + 1 as d,"
                   " :dt::timestamp as dt, :n::numeric is null as n, :f + 0 as again");
    q->paramByName("f").setAsFloat(2.5);
    q->paramByName("I").setAsInteger(41);
    // The apostrophe needs no escaping because the value travels as a parameter, not as SQL text.
    q->paramByName("t").setAsString("d'água");
    q->paramByName("d").setAsDate(QDate(2026, 12, 31));
    q->paramByName("dt").setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // clear binds a null of the given kind, which counts as bound; a parameter never set makes
    // open() fail.
    q->paramByName("n").clear(FieldKind::Float);
    q->open();
    EXPECT_DOUBLE_EQ(q->fieldByName("f").asFloat(), 5.0);
    EXPECT_EQ(q->fieldByName("i").asInteger(), 42);
    EXPECT_EQ(q->fieldByName("t").asString(), "d'água!");
    EXPECT_EQ(q->fieldByName("d").asDate(), QDate(2027, 1, 1));
    EXPECT_EQ(q->fieldByName("dt").asDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(q->fieldByName("n").asBoolean());
    EXPECT_DOUBLE_EQ(q->fieldByName("again").asFloat(), 2.5);
}

TEST_F(QueryTest, MisuseFailsWithTheNameInvolved)
{
    auto q = query("select * from item where id = :codigo and nome = :nome");
    // nome stays unbound on purpose, and the error has to name it.
    q->paramByName("codigo").setAsFloat(1);
    try {
        q->open();
        FAIL() << "opened with an unbound parameter";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("nome")) << e.what();
    }
    EXPECT_THROW(q->paramByName("naoexiste"), db::DbError);

    auto ok = items();
    ok->open();
    try {
        ok->fieldByName("PRECO");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("PRECO")) << e.what();
    }
    EXPECT_THROW(ok->fieldByName("nome").setAsString("x"), db::DbError) << "writing in browse state";
}

TEST_F(QueryTest, ServerErrorsCarrySqlStateAndConstraint)
{
    // Row 1 exists already, so this violates the primary key; item_pkey is the name PostgreSQL
    // gives that constraint by default.
    auto q = query("insert into item (id, nome) values (1, 'dup')");
    try {
        q->execSQL();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
        EXPECT_EQ(e.constraint(), "item_pkey");
        EXPECT_FALSE(e.context().isEmpty());
    }
}

TEST_F(QueryTest, CachedInsertEditDeleteApplyWithOldValues)
{
    auto q = items();
    // With cached updates on, post and deleteRecord change the local rows and record the change,
    // but send nothing.
    q->setCachedUpdates(true);
    q->setUpdateObject(&update);
    q->open();

    ASSERT_TRUE(q->locate("ID", {2}));
    q->edit();
    q->fieldByName("id").setAsFloat(20); // the key changes: OLD_ID must find the row
    q->fieldByName("nome").setAsString("Alcatra Completa");
    // Text is parsed with the decimal comma, so this stores 2.5.
    q->fieldByName("peso").setAsString("2,5");
    EXPECT_EQ(q->fieldByName("nome").oldValue().toString(), "Alcatra");
    q->post();

    q->append();
    q->fieldByName("id").setAsFloat(4);
    q->fieldByName("nome").setAsString("Fraldinha");
    q->post();

    ASSERT_TRUE(q->locate("nome", {"cupim"}, db::LocateOption::CaseInsensitive));
    q->deleteRecord();

    EXPECT_TRUE(q->updatesPending());
    // This check shares the connection and would see even uncommitted writes, so the unchanged
    // names prove that nothing was sent.
    EXPECT_EQ(names(), QStringList({"Picanha", "Alcatra", "Cupim"})) << "nothing written before apply";

    db::Transaction tx(*database, db::Transaction::Own);
    // applyUpdates sends the statements and commitUpdates clears the pending changes. Calling the
    // latter after tx.commit() keeps the cache available should the commit fail.
    q->applyUpdates();
    tx.commit();
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(names(), QStringList({"Picanha", "Alcatra Completa", "Fraldinha"}));
    EXPECT_EQ(scalar("select nome || '/' || peso from item where id = 1").toString(), "Picanha/1.250");
    // The modify statement does not set id, so the row stays at 2 although the cached id is 20.
    EXPECT_EQ(scalar("select count(*) from item where id = 2").toLongLong(), 1) << "update used OLD_ID=2 in where";
}

TEST_F(QueryTest, FailedApplyRolledBackLeavesNothingAndKeepsTheCache)
{
    auto q = items();
    q->setCachedUpdates(true);
    q->setUpdateObject(&update);
    q->open();
    q->append();
    q->fieldByName("id").setAsFloat(5);
    q->fieldByName("nome").setAsString("Maminha");
    q->post();
    q->append();
    q->fieldByName("id").setAsFloat(1); // duplicate key: the second insert fails
    q->fieldByName("nome").setAsString("Duplicada");
    q->post();

    // Without this transaction, row 5 would stay in the table when the second insert fails.
    database->startTransaction();
    EXPECT_THROW(q->applyUpdates(), db::DbError);
    // A failed applyUpdates leaves the transaction open; ending it is up to the caller.
    ASSERT_TRUE(database->inTransaction());
    database->rollback();
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(names(), QStringList({"Picanha", "Alcatra", "Cupim"}));
    EXPECT_TRUE(q->updatesPending());

    // The changes survive the rollback so that they could be corrected and applied again.
    // Cancelling drops both appended rows, from 5 back to 3.
    q->cancelUpdates();
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_FALSE(q->updatesPending());
}

TEST_F(QueryTest, CancelUpdatesRestoresRowsInPlace)
{
    auto q = items();
    q->setCachedUpdates(true);
    q->setUpdateObject(&update);
    q->open();
    // Rows count from 0, so this deletes Alcatra, the middle one. Cancelling must put it back
    // between its neighbours, not at the end.
    q->setRow(1);
    q->deleteRecord();
    q->first();
    q->edit();
    q->fieldByName("nome").setAsString("X");
    q->post();
    q->cancelUpdates();
    QStringList seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->fieldByName("nome").asString();
    EXPECT_EQ(seen, QStringList({"Picanha", "Alcatra", "Cupim"}));
}

TEST_F(QueryTest, SilentAbortInBeforePostKeepsTheRecordInEdit)
{
    auto q = items();
    int afterPost = 0;
    // The abort travels out of post() as an exception. It stops the post before afterPost runs and
    // leaves the edit open with its values.
    q->beforePost = [&] {
        if (q->fieldByName("nome").asString().isEmpty())
            core::abort();
    };
    q->afterPost = [&] { ++afterPost; };
    q->open();
    q->edit();
    q->fieldByName("nome").setAsString("");
    EXPECT_THROW(q->post(), core::Abort);
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->fieldByName("nome").asString(), "");
    EXPECT_EQ(afterPost, 0);
    // No new edit() is needed, as the record never left the edit state.
    q->fieldByName("nome").setAsString("Ok");
    q->post();
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(afterPost, 1);
}

TEST_F(QueryTest, EventsRunInTheClassicOrder)
{
    auto q = items();
    QStringList log;
    q->beforeOpen = [&] { log << "BeforeOpen"; };
    q->afterOpen = [&] { log << "AfterOpen"; };
    q->afterScroll = [&] { log << "AfterScroll"; };
    q->beforeInsert = [&] { log << "BeforeInsert"; };
    // Defaults set in this hook are visible once insert() returns, yet they do not mark the record
    // as modified.
    q->onNewRecord = [&] {
        log << "NewRecord";
        q->fieldByName("nome").setAsString("novo");
    };
    q->afterInsert = [&] { log << "AfterInsert"; };
    q->beforePost = [&] { log << "BeforePost"; };
    q->afterPost = [&] { log << "AfterPost"; };
    q->beforeDelete = [&] { log << "BeforeDelete"; };
    q->afterDelete = [&] { log << "AfterDelete"; };
    q->afterCancel = [&] { log << "AfterCancel"; };
    q->open();
    q->insert();
    EXPECT_EQ(q->fieldByName("nome").asString(), "novo");
    EXPECT_FALSE(q->modified()) << "defaults of a new record are not user changes";
    q->cancel();
    q->first();
    q->edit();
    q->fieldByName("nome").setAsString("y");
    q->post();
    q->deleteRecord();
    // Posting the edit adds no AfterScroll, whereas the delete ends with one because another row
    // becomes current.
    EXPECT_EQ(log,
              QStringList({"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeInsert", "NewRecord", "AfterInsert",
                           "AfterScroll", "AfterCancel", "AfterScroll", "BeforePost", "AfterPost", "BeforeDelete",
                           "AfterDelete", "AfterScroll"}));
}

TEST_F(QueryTest, NavigationAndBookmarksSurviveAReopen)
{
    auto q = items();
    q->open();
    EXPECT_TRUE(q->bof());
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->fieldByName("nome").asString(), "Cupim");
    q->prior();
    // Taken on Alcatra, after stepping back from the last row. A closed query refuses the
    // bookmark, but reopening the same statement makes it valid again.
    const db::Bookmark mark = q->bookmark();
    q->close();
    EXPECT_FALSE(q->gotoBookmark(mark));
    q->open();
    ASSERT_TRUE(q->bookmarkValid(mark));
    ASSERT_TRUE(q->gotoBookmark(mark));
    EXPECT_EQ(q->fieldByName("nome").asString(), "Alcatra");
    EXPECT_FALSE(q->gotoBookmark(99));
    EXPECT_FALSE(q->locate("nome", {"Maminha"}));
    EXPECT_EQ(q->fieldByName("nome").asString(), "Alcatra") << "a failed locate does not move";

    // The first step reaches Cupim. The second finds no further row, so it sets eof and the cursor
    // stays on the last record.
    q->next();
    q->next();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->fieldByName("nome").asString(), "Cupim");
}

TEST_F(QueryTest, EmptyResultAndEditOnEmptyInserts)
{
    auto q = query("select id, nome from item where id < 0");
    q->open();
    EXPECT_TRUE(q->isEmpty());
    // An empty result is at its beginning and its end at once, so a loop on eof ends immediately.
    EXPECT_TRUE(q->eof() && q->bof());
    EXPECT_TRUE(q->fieldByName("nome").isNull());
    // There is no row to edit, so edit() starts an insert instead; cancelling it leaves the result
    // empty again.
    q->edit();
    EXPECT_EQ(q->state(), Query::State::Insert);
    q->cancel();
    EXPECT_TRUE(q->isEmpty());
    EXPECT_THROW(q->deleteRecord(), db::DbError);
}

TEST_F(QueryTest, CalculatedFieldsAreFilledPerRowAndKeptAcrossReopen)
{
    auto q = items();
    q->addCalculatedField("rotulo", FieldKind::Text);
    // While the hook runs, fieldByName refers to the row being calculated, not necessarily the
    // current one.
    q->onCalcFields = [&] { q->fieldByName("rotulo").setAsString(q->fieldByName("nome").asString().toUpper()); };
    q->open();
    // Reads row 2 without moving the cursor, so the edit below still changes Picanha.
    EXPECT_EQ(q->valueAt(2, q->fieldByName("rotulo").index()).toString(), "CUPIM");
    q->edit();
    q->fieldByName("nome").setAsString("Contra");
    q->post();
    EXPECT_EQ(q->fieldByName("rotulo").asString(), "CONTRA");
    db::Field* kept = &q->fieldByName("rotulo");
    q->close();
    q->open();
    // The query has no update object, so the edit stayed local and reopening brings the stored
    // name back.
    EXPECT_EQ(q->fieldByName("rotulo").asString(), "PICANHA");
    EXPECT_EQ(kept->name(), "rotulo") << "pointers held by controls stay valid";
}

TEST_F(QueryTest, ChangingTheStatementClosesAndKeepsParameterValues)
{
    auto q = query("select nome from item where id = :id");
    q->paramByName("id").setAsFloat(3);
    q->open();
    EXPECT_EQ(q->fieldByName("nome").asString(), "Cupim");
    // The lines form one statement, and :id keeps the value 3 because the new text uses the same
    // name.
    q->setSql(QStringList{"select nome from item", "where id = :id", "/* Clausula ORDER BY */"});
    EXPECT_FALSE(q->isActive());
    q->open();
    EXPECT_EQ(q->fieldByName("nome").asString(), "Cupim");
}

TEST_F(QueryTest, LiveUpdateObjectWritesOnPost)
{
    auto q = items();
    // Cached updates are left off, so post() runs the modify statement at once.
    q->setUpdateObject(&update);
    q->open();
    q->edit();
    q->fieldByName("nome").setAsString("Picanha Maturada");
    q->post();
    EXPECT_EQ(scalar("select nome from item where id = 1").toString(), "Picanha Maturada");
}

// A window that reopens with changing statements keeps one field object per
// name: pointers held by controls stay valid, nothing piles up.
TEST_F(QueryTest, FieldObjectsAreReboundAcrossReopenAndNeverDangle)
{
    auto q = query("select id, nome from item order by id");
    // Defined before the columns are known; open() then ties this object to the column of that
    // name and keeps the label set on it.
    db::Field& defined = q->defineField("NOME");
    defined.displayLabel = "Nome do item";
    q->open();
    db::Field* nome = &q->fieldByName("nome");
    EXPECT_EQ(nome, &defined) << "the field defined before open is the result's column";
    EXPECT_EQ(nome->asString(), "Picanha");
    EXPECT_EQ(nome->displayLabel, "Nome do item");

    for (int i = 0; i < 50; ++i) {
        q->close();
        // Even rounds select no nome column, odd rounds bring it back as the first column.
        // Descending order makes Cupim the first row there.
        q->setSql(i % 2 ? "select nome, id from item order by id desc" : "select id, peso from item order by id");
        q->open();
        if (i % 2) {
            EXPECT_EQ(&q->fieldByName("NOME"), nome) << "the same object comes back with its name";
            EXPECT_EQ(nome->asString(), "Cupim");
            EXPECT_EQ(nome->index(), 0);
        } else {
            EXPECT_EQ(q->findField("nome"), nullptr);
            EXPECT_TRUE(nome->value().isNull()) << "a field of a vanished column reads null";
            EXPECT_THROW(nome->setValue("x"), db::DbError);
        }
    }
    // The last round, i = 49, selects two columns; 50 reopenings have left no surplus fields in
    // the count.
    EXPECT_EQ(q->fieldCount(), 2);
}

TEST_F(QueryTest, DefiningAnUnknownFieldOnAnOpenQueryIsRefused)
{
    auto q = items();
    q->open();
    EXPECT_EQ(&q->defineField("peso"), &q->fieldByName("PESO")) << "an existing name is fine";
    try {
        q->defineField("extra");
        ADD_FAILURE() << "accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("extra")) << e.message().toStdString();
    }
    // The refused definition must not leave a partly added field behind. Reading all seven fields
    // on each row then confirms that fields and row data still agree.
    EXPECT_EQ(q->fieldCount(), 7);
    for (q->first(); !q->eof(); q->next())
        for (int f = 0; f < q->fieldCount(); ++f)
            q->field(f).value();
}

} // namespace
