/*
 * Opens a libpq connection to the suite's database and adds small helpers for statements, single
 * values and session rows. Tests pass get() to the module and query the same connection
 * afterwards, so both sides share one database session. The object owns the connection and closes
 * it when destroyed, so it has to outlive the module's use of the handle.
 */
#pragma once

#include "TestDatabase.h"
#include "UsuarioComum.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <utility>
#include <vector>

// The host's own connection, logged in as a clerk (an ordinary user of the
// users' role), with the session rows it leaves for DBSync.
class HostConnection {
public:
    explicit HostConnection(const std::string& suite)
        : m_conn(PQconnectdb(testlogin::connInfoUsuario(testsupport::suiteDatabase(suite)).c_str()))
    {
        EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
        exec("select orvex.set_nls_parameters()");
    }
    ~HostConnection() { PQfinish(m_conn); }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    PGconn* get() const { return m_conn; }

    // n_value numbers the rows from 1 in the order given and starts over at each call.
    void writeRows(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        int order = 1;
        for (const auto& [name, value] : rows) {
            const std::string n = std::to_string(order++);
            const char* values[] = {name.c_str(), value.c_str(), n.c_str()};
            PGresult* r = PQexecParams(m_conn,
                                       "insert into orvex.orvex_session (name, c_value, n_value) values ($1, $2, $3)",
                                       3, nullptr, values, nullptr, nullptr, 0);
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
            PQclear(r);
        }
    }

    // No rows, a null and a failed statement all give an empty string, so a test that expects a
    // real value fails in each of these cases.
    std::string scalar(const char* sql)
    {
        PGresult* r = PQexec(m_conn, sql);
        std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return v;
    }

    void exec(const char* sql)
    {
        PGresult* r = PQexec(m_conn, sql);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }

private:
    PGconn* m_conn;
};
