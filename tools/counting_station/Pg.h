#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace estacao {

// A failed connection or statement: the server's message and its SQLSTATE
// (empty for a connection failure).
class PgError : public std::runtime_error {
public:
    PgError(const std::string& message, std::string sqlstate)
        : std::runtime_error(message)
        , m_sqlstate(std::move(sqlstate))
    {
    }
    const std::string& sqlstate() const { return m_sqlstate; }

private:
    std::string m_sqlstate;
};

// A bound parameter in text form; nullopt is SQL null.
using Param = std::optional<std::string>;

class Result {
public:
    explicit Result(PGresult* r)
        : m_r(r, &PQclear)
    {
    }
    int rows() const { return PQntuples(m_r.get()); }
    bool isNull(int row, int col) const { return PQgetisnull(m_r.get(), row, col) != 0; }
    std::string text(int row, int col) const { return PQgetvalue(m_r.get(), row, col); }
    long long integer(int row, int col) const;

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> m_r;
};

// One connection, closed with the object. Values reach the server only as
// bound parameters.
class Connection {
public:
    explicit Connection(const std::string& conninfo);
    Result exec(const std::string& sql, const std::vector<Param>& params = {});

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_conn;
};

// An explicit transaction that rolls back unless committed; its destructor
// never throws and never commits.
class Transaction {
public:
    explicit Transaction(Connection& c, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_c;
    bool m_open = true;
};

} // namespace estacao
