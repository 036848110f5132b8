/*
 * Runs a table of cases that crosses a transaction policy with whether the caller already has a
 * transaction open and with how the body ends. For each case one row is inserted inside the scope;
 * then the test compares whether an exception came out, whether the connection is still in a
 * transaction, and whether a second connection sees the row.
 */
#include "DbFixture.h"

#include "db/DbError.h"
#include "db/Transaction.h"

#include <libpq-fe.h>

#include <optional>

namespace {

enum class Caller { None, Open };
// CommitAnsweredWithRollback relies on PostgreSQL's rule that COMMIT in a failed transaction is
// answered with ROLLBACK and no error, so a commit that looks for errors alone would seem to
// succeed.
enum class Body { Ok, Throws, CommitAnsweredWithRollback };

struct Case {
    db::Transaction::Policy policy;
    Caller caller;
    Body body;
    bool stillInTransaction;  // after the scope
    bool rowVisibleElsewhere; // from a second connection, before the caller ends anything
    bool error;               // the scope ended with an exception
};

const char* name(db::Transaction::Policy p)
{
    return p == db::Transaction::Own ? "Own" : p == db::Transaction::Join ? "Join" : "FinishOpen";
}

class TransactionTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // An ordinary table, because the second connection could not see a temporary one.
        exec("create table if not exists tx_probe (n int)");
        exec("truncate tx_probe");
    }

    // Counts over a connection of its own, which sees committed rows and not those of a
    // transaction still open on the fixture's connection. A failed query also reads as not
    // visible.
    bool visibleElsewhere()
    {
        PGconn* other = PQconnectdb(testsupport::suiteDatabase("TransactionTest").c_str());
        PGresult* r = PQexec(other, "select count(*) from tx_probe");
        const bool seen = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
        PQclear(r);
        PQfinish(other);
        return seen;
    }
};

TEST_F(TransactionTest, EachPolicyEndsOnlyWhatItOwns)
{
    using T = db::Transaction;
    const Case cases[] = {
        {T::Own, Caller::None, Body::Ok, false, true, false},
        {T::Own, Caller::None, Body::Throws, false, false, true},
        {T::Own, Caller::None, Body::CommitAnsweredWithRollback, false, false, true},
        {T::Own, Caller::Open, Body::Ok, true, false, true}, // refused: someone else owns the open one
        {T::Join, Caller::None, Body::Ok, false, true, false},
        {T::Join, Caller::None, Body::Throws, false, false, true},
        {T::Join, Caller::None, Body::CommitAnsweredWithRollback, false, false, true},
        {T::Join, Caller::Open, Body::Ok, true, false, false},
        {T::Join, Caller::Open, Body::Throws, true, false, true},
        {T::Join, Caller::Open, Body::CommitAnsweredWithRollback, true, false, true},
        {T::FinishOpen, Caller::None, Body::Ok, false, true, false},
        {T::FinishOpen, Caller::None, Body::Throws, false, false, true},
        {T::FinishOpen, Caller::None, Body::CommitAnsweredWithRollback, false, false, true},
        {T::FinishOpen, Caller::Open, Body::Ok, false, true, false},
        {T::FinishOpen, Caller::Open, Body::Throws, false, false, true},
        {T::FinishOpen, Caller::Open, Body::CommitAnsweredWithRollback, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.policy)) + (c.caller == Caller::Open ? ", caller's open" : ", none open")
                     + ", body " + std::to_string(int(c.body)));
        // Runs before startTransaction so that it commits by itself; inside the open transaction
        // its exclusive lock would make the count in visibleElsewhere() wait.
        exec("truncate tx_probe");
        if (c.caller == Caller::Open)
            database->startTransaction();
        bool error = false;
        try {
            // tx lives inside the try block, so it is already destroyed when the checks below run.
            T tx(*database, c.policy);
            exec("insert into tx_probe values (1)");
            if (c.body == Body::Throws)
                throw std::runtime_error("body failed");
            // EXPECT_THROW swallows the division error, so control reaches commit() with the
            // transaction failed and the expected error has to come from there.
            if (c.body == Body::CommitAnsweredWithRollback) {
                EXPECT_THROW(exec("select 1/0"), db::DbError);
            }
            tx.commit();
        } catch (const std::exception&) {
            error = true;
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(database->inTransaction(), c.stillInTransaction);
        // Must precede the rollback: a Join inside the caller's transaction has inserted its row,
        // and seeing it here would mean that the caller's work was committed.
        EXPECT_EQ(visibleElsewhere(), c.rowVisibleElsewhere);
        if (database->inTransaction())
            database->rollback();
    }
}

} // namespace
