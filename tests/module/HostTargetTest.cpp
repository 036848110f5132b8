// What the host hands the module about its connection: values that need
// quoting reach the module's connections exactly, nothing is smuggled in as a
// keyword of its own, and the status bar's text holds no secret.
#include "HostTarget.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <string>

namespace {

// The keywords libpq reads from a connection string.
std::map<std::string, std::string> lidas(const QString& conninfo)
{
    std::map<std::string, std::string> out;
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        ADD_FAILURE() << "libpq refuses " << conninfo.toStdString() << ": " << err;
        PQfreemem(err);
        return out;
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val && *o->val)
            out[o->keyword] = o->val;
    PQconninfoFree(opts);
    return out;
}

TEST(HostTarget, ValuesThatNeedQuotingReachTheModuleExactly)
{
    struct Case {
        const char* conninfo; // as the host is started with it
        std::string dbname;   // what libpq reads from it
    };
    const Case cases[] = {
        {"host=/tmp/pg port=5432 dbname='inv entario' user=estoque password=x", "inv entario"},
        {R"(dbname='d\'avila' user=estoque)", "d'avila"},
        {R"(dbname='c:\\dados\\erp' user=estoque)", R"(c:\dados\erp)"},
        {"dbname='erp sslmode=disable' sslmode=require user=estoque", "erp sslmode=disable"},
        {"postgresql://estoque@%2Ftmp%2Fpg/inv%20entario", "inv entario"},
    };
    for (const Case& c : cases) {
        const std::optional<HostTarget> t = splitConnInfo(c.conninfo);
        ASSERT_TRUE(t) << c.conninfo;
        const auto module = lidas(t->serverName);
        const auto host = lidas(QString::fromUtf8(c.conninfo));
        EXPECT_EQ(module.at("dbname"), c.dbname) << t->serverName.toStdString();
        EXPECT_EQ(module.count("user"), 0u) << "the login travels apart";
        EXPECT_EQ(module.count("password"), 0u);
        auto sem = host;
        sem.erase("user");
        sem.erase("password");
        EXPECT_EQ(module, sem) << "every other keyword as the host read it: " << t->serverName.toStdString();
        EXPECT_EQ(t->user, "estoque");
    }
}

TEST(HostTarget, TheDescriptionNamesTheTargetWithoutSecrets)
{
    const std::optional<HostTarget> t = splitConnInfo(
        "host=/tmp/pg port=5432 dbname=erp user=estoque password='Segr3do 1' sslpassword=Segr3do2 sslkey=/k/chave.key");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->description, "host=/tmp/pg port=5432 dbname=erp user=estoque");
    EXPECT_EQ(t->password, "Segr3do 1");
    EXPECT_FALSE(t->serverName.contains("Segr3do 1"));
    EXPECT_FALSE(splitConnInfo("dbname=erp password=Segr3do 1")) << "malformed: refused, not half read";
}

} // namespace
