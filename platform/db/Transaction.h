#pragma once

#include "db/Database.h"

namespace db {

// Opens a transaction and rolls it back unless commit() was called. The
// destructor never throws and never commits.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.startTransaction(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                if (m_db.inTransaction())
                    m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    void rollback()
    {
        m_done = true;
        m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace db
