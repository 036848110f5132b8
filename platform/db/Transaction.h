#pragma once

#include "db/Database.h"

namespace db {

// The one owner of BEGIN/COMMIT/ROLLBACK. Each use names its policy:
//
//   Own         opens a transaction; refuses (DbError) when one is already
//               open. commit() commits; otherwise the destructor rolls back.
//   Join        works inside the caller's open transaction and never ends it:
//               commit() only checks the transaction has not failed, and the
//               destructor leaves it to its owner. With none open it behaves
//               as Own.
//   FinishOpen  uses the open transaction or opens one, and ends it either
//               way: commit() commits whatever is open, the destructor rolls
//               it back. For a save protocol that promises to end a
//               transaction its caller opened for it.
//
// The destructor never throws and never commits.
class Transaction {
public:
    enum Policy { Own, Join, FinishOpen };

    Transaction(Database& db, Policy policy);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    // True when this object ends the transaction (it opened it, or finishes it).
    bool ends() const { return m_ends; }

private:
    Database& m_db;
    bool m_ends = false;
    bool m_done = false;
};

} // namespace db
