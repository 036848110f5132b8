/*
 * Gives each test suite its own PostgreSQL database, cloned from the template whose hash stands in
 * template.current. suiteDatabase() turns the suite's name into a database name, creates that
 * database under an advisory lock if it does not exist yet, and returns the connection string for
 * it. Failures are thrown as std::runtime_error.
 */
#include "TestDatabase.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>

namespace testsupport {
namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Conn connect(const std::string& conninfo)
{
    Conn c(PQconnectdb(conninfo.c_str()), &PQfinish);
    // libpq hands back a connection object even when connecting fails; it holds the error text,
    // which is copied into the exception before the object is freed.
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("test cluster unreachable (" + conninfo + "): " + PQerrorMessage(c.get()));
    return c;
}

void exec(PGconn* c, const std::string& sql)
{
    Result r(PQexec(c, sql.c_str()), &PQclear);
    const auto st = PQresultStatus(r.get());
    // Both statuses count as success: the lock calls are selects and return rows, while create
    // database returns none.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(r.get()));
}

// Hash of the hostdb/ version the current run's template was built from.
std::string templateHash()
{
    std::ifstream in(std::string(INV_PG_DIR) + "/template.current");
    std::string hash;
    std::getline(in, hash);
    if (hash.empty())
        throw std::runtime_error("no test template: run the tests through ctest (fixture inv_pg_setup)");
    return hash;
}

std::string sanitize(const std::string& suite)
{
    std::string out = "t_" + templateHash() + "_";
    for (char ch : suite)
        out += std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : '_';
    // Stays below PostgreSQL's 63-byte limit for names, past which the server would shorten the
    // name itself and the lookup in pg_database would miss it.
    return out.substr(0, 60);
}

} // namespace

std::string clusterConnInfo()
{
    if (const char* env = std::getenv("INV_PG_CONNINFO"); env && *env)
        return env;
    return INV_DEFAULT_PG_CONNINFO;
}

std::string templateDatabase()
{
    return "inv_tpl_" + templateHash();
}

std::string connInfoFor(const std::string& dbname)
{
    static const std::regex dbRe(R"(dbname=\S+)");
    return std::regex_replace(clusterConnInfo(), dbRe, "dbname=" + dbname);
}

std::string suiteDatabase(const std::string& suite)
{
    const std::string name = sanitize(suite);
    Conn c = connect(clusterConnInfo());
    // Suites may run in parallel processes: one creates, the others wait.
    exec(c.get(), "select pg_advisory_lock(hashtext('" + name + "'))");
    // Looked up only once the lock is held, so a process that waited sees the database the first
    // one made. The lock belongs to the session, so it also goes when an exception closes the
    // connection.
    Result r(PQexec(c.get(), ("select 1 from pg_database where datname = '" + name + "'").c_str()), &PQclear);
    if (PQntuples(r.get()) == 0)
        exec(c.get(), "create database " + name + " template " + templateDatabase());
    exec(c.get(), "select pg_advisory_unlock(hashtext('" + name + "'))");
    return connInfoFor(name);
}

std::string sourceDir()
{
    return INV_SOURCE_DIR;
}

} // namespace testsupport
