/*
 * Runs SQL over one libpq connection and turns failures into PgError. A Transaction's BEGIN,
 * COMMIT and ROLLBACK go through Connection::exec like any other statement, so they share its
 * status check.
 */
#include "Pg.h"

namespace estacao {

long long Result::integer(int row, int col) const
{
    // SQL null reads as 0; a caller that must tell the two apart checks isNull first.
    return isNull(row, col) ? 0 : std::stoll(text(row, col));
}

Connection::Connection(const std::string& conninfo)
    : m_conn(PQconnectdb(conninfo.c_str()), &PQfinish)
{
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw PgError(PQerrorMessage(m_conn.get()), {});
}

Result Connection::exec(const std::string& sql, const std::vector<Param>& params)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult* raw = PQexecParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    // Takes ownership before the status check, so the throw below frees raw too; PgError has
    // copied both texts by then.
    Result r(raw);
    const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
        const char* primary = raw ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        throw PgError(primary ? primary : PQerrorMessage(m_conn.get()), state ? state : "");
    }
    return r;
}

Transaction::Transaction(Connection& c, const char* begin)
    : m_c(c)
{
    m_c.exec(begin);
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_c.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_c.exec("COMMIT");
    // Cleared after COMMIT succeeds: if it throws, the destructor still sends ROLLBACK.
    m_open = false;
}

} // namespace estacao
