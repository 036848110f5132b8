#include "db/Transaction.h"

#include "db/DbError.h"

namespace db {

Transaction::Transaction(Database& db, Policy policy)
    : m_db(db)
{
    const bool open = m_db.inTransaction();
    if (policy == Own || !open)
        m_db.startTransaction(); // refuses when Own finds one open
    m_ends = policy != Join || !open;
}

Transaction::~Transaction()
{
    if (m_done || !m_ends)
        return;
    try {
        if (m_db.inTransaction())
            m_db.rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (!m_ends) {
        // The owner's COMMIT would turn into ROLLBACK: say so now, not after
        // the caller has reported success.
        if (m_db.transactionFailed())
            throw DbError(QStringLiteral("A transação foi desfeita por um erro anterior; nada foi gravado"),
                          QStringLiteral("25P02"));
        m_done = true;
        return;
    }
    m_done = true;
    m_db.commit();
}

void Transaction::rollback()
{
    m_done = true;
    if (m_ends && m_db.inTransaction())
        m_db.rollback();
}

} // namespace db
