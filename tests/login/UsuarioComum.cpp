/*
 * Creates login roles in the test's PostgreSQL cluster and rewrites the superuser's connection
 * string for them. Each connInfo function first makes sure that its role exists, once per process,
 * and then edits the string with a regular expression. Test programs may run at the same time, so
 * the creation is guarded by a lock in the database.
 */
#include "UsuarioComum.h"

#include <libpq-fe.h>

#include <memory>
#include <regex>
#include <stdexcept>

namespace testlogin {
namespace {

// A test cluster's login, reachable only through its private socket.
constexpr const char* Senha = "balcao-teste";

void criaLogin(const std::string& superConnInfo, const std::string& nome, const std::string& senha,
               const std::string& papel)
{
    // The smart pointers close the connection and clear the result on the throwing paths too.
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(superConnInfo.c_str()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test cluster unreachable: ") + PQerrorMessage(c.get()));
    // Roles belong to the cluster and programs run in parallel: one creates.
    const std::string sql = "DO $$ BEGIN"
                            " PERFORM pg_advisory_xact_lock(hashtext('inv_balconista'));"
                            " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '"
        + nome
        + "') THEN"
          "   CREATE ROLE "
        + nome + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '" + senha
        + "';"
          "   GRANT "
        + papel + " TO " + nome
        + ";"
          // the session limits every users' and stations' login carries (installs would set them)
          "   ALTER ROLE "
        + nome
        + " SET lock_timeout = '30s';"
          "   ALTER ROLE "
        + nome
        + " SET idle_in_transaction_session_timeout = '5min';"
          " END IF; END $$";
    // The DO block is one transaction, so the advisory lock is held until the role is committed; a
    // program that waited for it then finds the role and skips the creation.
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("creating the test login: ") + PQresultErrorMessage(r.get()));
}

} // namespace

std::string usuario()
{
    return "inv_balconista";
}

std::string connInfoUsuario(const std::string& superConnInfo)
{
    // Set only after criaLogin returns, so the next call tries again after one that threw.
    static bool criado = false;
    if (!criado) {
        criaLogin(superConnInfo, usuario(), Senha, "orvex_user");
        criado = true;
    }
    // $1 puts back the blank before the keyword: "dbname=a user=b" becomes "dbname=a
    // user=inv_balconista", and the password follows at the end.
    static const std::regex userRe(R"((^|\s)user=\S+)");
    return std::regex_replace(superConnInfo, userRe, "$1user=" + usuario()) + " password=" + Senha;
}

std::string estacao()
{
    return "inv_estacao";
}

std::string senhaEstacao()
{
    return "estacao-teste";
}

std::string connInfoSemUsuario(const std::string& superConnInfo)
{
    static bool criado = false;
    if (!criado) {
        criaLogin(superConnInfo, estacao(), senhaEstacao(), "orvex_coletor");
        criado = true;
    }
    // Here the blank goes too: "dbname=a user=b" becomes "dbname=a".
    static const std::regex userRe(R"((^|\s)user=\S+)");
    return std::regex_replace(superConnInfo, userRe, "");
}

} // namespace testlogin
