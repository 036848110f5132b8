/*
 * Drives the module through its lifecycle in the test's own process: load, dbSync with the host's
 * connection, opening the inventory register, and libExit. The fixture supplies the host
 * connection and scripted answers for modal windows, while the module's state sits in globals such
 * as DataModule_Library and F_Inventario that all tests here share. Each test therefore loads the
 * module itself, and each ends with libExit. The checks look at both sides: the module's globals,
 * and the host's connection, which must go on working.
 */
#include "HostConnection.h"
#include "QtPrinters.h"
#include "ScriptedInteraction.h"
using testsupport::ScriptedInteraction;

#include "core/FormatSettings.h"
#include "core/LanguageDispatcher.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/register/TF_Inventario.h"
#include "module/ModuleLifecycle.h"
#include "session/DataModuleLibrary.h"
#include "session/ServerRoutines.h"
#include "session/TF_Erro.h"
#include "ui/DbLookupCombo.h"

#include <QToolButton>

namespace {

class ModuleTest : public ::testing::Test {
protected:
    ModuleTest()
        : host("ModuleTest")
    {
    }
    // Runs even when an ASSERT has left the test early, and before the fixture's members are
    // destroyed, so the module lets go of the host's connection while that is still open. Tests
    // that already called libExit call it a second time here.
    void TearDown() override { module::libExit(); }

    int language() const { return DataModule_Library->siLangDispatcher_Main->activeLanguage(); }
    QStringList params() const { return DataModule_Library->Database1->params(); }

    HostConnection host;
    ScriptedInteraction seam;
};

TEST_F(ModuleTest, LoadSyncAndExitMoveThroughTheStates)
{
    // Holds only while the module has not yet been loaded in this process, since a load followed
    // by libExit ends in Released.
    EXPECT_EQ(module::state(), module::State::NotLoaded);
    // A format that differs from the expected one, so that the check after load() proves that
    // load() set it.
    core::formatSettings().shortDateFormat = "yyyy-mm-dd";
    module::load();
    EXPECT_EQ(module::state(), module::State::Loaded);
    EXPECT_EQ(core::formatSettings().shortDateFormat, "dd/mm/yyyy");
    for (QObject* instance : std::initializer_list<QObject*>{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                                             F_PesquisaGlobal5Report, F_Erro, DataModule_Library})
        EXPECT_NE(instance, nullptr);
    EXPECT_FALSE(DataModule_Library->Database1->isConnected()) << "no database work at load";

    module::dbSync(host.get());
    EXPECT_EQ(module::state(), module::State::Synchronised);
    EXPECT_EQ(DataModule_Library->Database1->handle(), host.get());
    EXPECT_FALSE(DataSetAlterado(nullptr));
    EXPECT_EQ(UsuarioOracle().toStdString(), host.scalar("select session_user"))
        << "statements run on the host's session";

    module::libExit();
    EXPECT_EQ(module::state(), module::State::Released);
    // The list is built again from the globals, so it reads their values after libExit and not the
    // pointers seen above.
    for (QObject* instance : std::initializer_list<QObject*>{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                                             F_PesquisaGlobal5Report, F_Erro, DataModule_Library})
        EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK) << "the host's connection is never closed";
    EXPECT_EQ(host.scalar("select 1"), "1");
}

TEST_F(ModuleTest, DBSyncReplacesTheParametersAndPicksTheLanguage)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> rows;
        QStringList params;
        int language;
    };
    // Each row "*BDE*X" becomes the parameter "X=value", in row order. The language falls back to
    // 1 when the row is missing or is not a number ("Espanhol"), while a number is taken as it
    // stands, even 7. The cases run on one loaded module, so each also shows that nothing of the
    // previous list is left.
    const std::vector<Case> cases{
        {{}, {}, 1},
        {{{"*BDE*LANGUAGE", "2"}, {"*BDE*DEFAULT COMPANY", "3"}}, {"LANGUAGE=2", "DEFAULT COMPANY=3"}, 2},
        {{{"*BDE*LANGUAGE", "Espanhol"}}, {"LANGUAGE=Espanhol"}, 1},
        {{{"*BDE*LANGUAGE", "7"}}, {"LANGUAGE=7"}, 7},
        {{{"*BDE*LANGUAGE", "3"}}, {"LANGUAGE=3"}, 3},
        {{}, {}, 1}, // a second DBSync without new rows empties the list again
    };
    module::load();
    EXPECT_EQ(params().size(), 21) << "design-time parameters before the first DBSync";
    for (const Case& c : cases) {
        host.writeRows(c.rows);
        module::dbSync(host.get());
        EXPECT_EQ(params(), c.params);
        EXPECT_EQ(language(), c.language);
        EXPECT_EQ(host.scalar("select count(*) from orvex.orvex_session"), "0") << "rows consumed";
    }
}

TEST_F(ModuleTest, DBSyncRefusesAHandleThatIsNotALiveConnection)
{
    // A refused handle leaves the state as it was before the call.
    module::load();
    EXPECT_THROW(module::dbSync(nullptr), db::DbError);
    EXPECT_EQ(module::state(), module::State::Loaded);
}

// What a module query sees of its session: role, company, backend.
struct Sessao {
    QString papel;
    int empresa = -1;
    qlonglong pid = 0;
};

// Opens a query by the alias alone, so the database has to connect by itself when it is not yet
// connected. current_user gives the role in force, which can differ from the login.
Sessao sessaoDoModulo()
{
    db::Query q;
    q.setDatabaseName("Data_Base");
    q.setSql("select current_user::text papel, pkg_orvex.get_empresa() empresa, pg_backend_pid() pid");
    q.open();
    return {q.fieldByName("papel").asString(), static_cast<int>(q.fieldByName("empresa").asInteger()),
            q.fieldByName("pid").asInteger()};
}

TEST_F(ModuleTest, WithoutAHostHandleTheSessionLogsInByItself)
{
    const QString servidor = QString::fromStdString(testsupport::suiteDatabase("ModuleTest"));
    const qlonglong hostPid = std::stoll(host.scalar("select pg_backend_pid()"));
    // The design-time list with the server filled in and the company line
    // replaced (or left out when empty).
    const auto designComServidor = [&](const QString& empresa) {
        // Starts from the list in force, so it must run after load() and before a dbSync replaces
        // the design-time parameters.
        QStringList lines;
        for (const QString& line : params()) {
            if (line.startsWith("SERVER NAME="))
                lines << "SERVER NAME=" + servidor;
            else if (!line.startsWith("DEFAULT COMPANY="))
                lines << line;
        }
        if (!empresa.isEmpty())
            lines << "DEFAULT COMPANY=" + empresa;
        return lines;
    };
    // A failed PQconnectdb still returns an object, here with a bad status: a handle that is not
    // null but is not alive. It must be freed with PQfinish like any other.
    PGconn* morta = PQconnectdb("host=/nonexistent port=1 connect_timeout=1");
    struct Case {
        const char* name;
        std::function<void()> prepara;
        int empresa;
    };
    const std::vector<Case> cases{
        {"never synchronised, company 7", [&] { DataModule_Library->Database1->setParams(designComServidor("7")); }, 7},
        {"never synchronised, no company", [&] { DataModule_Library->Database1->setParams(designComServidor({})); }, 1},
        {"after a refused dead handle",
         [&] {
             // The good dbSync stores the server and company 3. The refused one then drops the
             // connection but keeps these parameters, so the query that follows logs in with them
             // and sees company 3.
             host.writeRows({{"*BDE*SERVER NAME", servidor.toStdString()}, {"*BDE*DEFAULT COMPANY", "3"}});
             module::dbSync(host.get());
             EXPECT_THROW(module::dbSync(morta), db::DbError);
             EXPECT_FALSE(DataModule_Library->Database1->isConnected());
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module::load();
        c.prepara();
        const Sessao s = sessaoDoModulo();
        EXPECT_TRUE(DataModule_Library->Database1->ownsHandle());
        // The server string is the superuser's, so this name shows that the session took on the
        // users' role after logging in.
        EXPECT_EQ(s.papel, "orvex_user");
        EXPECT_EQ(s.empresa, c.empresa);
        EXPECT_NE(s.pid, hostPid) << "a connection of its own, not the host's";
        EXPECT_EQ(EmpresaAtual(), QVariant(c.empresa)) << "later statements stay on that session";
        // Unloads after each case, so the next one begins with a fresh load() and its design-time
        // parameters.
        module::libExit();
    }
    PQfinish(morta);
    EXPECT_EQ(host.scalar("select 1"), "1");
}

TEST_F(ModuleTest, ClockCheckAllowsExactlyThreeHours)
{
    module::load();
    module::dbSync(host.get());
    struct Case {
        qint64 localMinusServer;
        bool opens;
    };
    // The limit is inclusive on both sides: 3 * 3600 = 10800 seconds of difference still open the
    // register, 10801 do not.
    const std::vector<Case> cases{
        {0, true},         {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false},
        {5 * 86400, false}};
    for (const Case& c : cases) {
        // The server's clock is read after the local one is fixed: the
        // local clock follows it exactly.
        module::setLocalClock([&c] { return DataHoraServidor().addSecs(c.localMinusServer); });
        // The answer is scripted before the call because a modal window holds exFInventario until
        // it is closed. Either the register or the warning is expected, and verifyAllConsumed then
        // proves that it did appear.
        if (c.opens)
            seam.expectModal("F_Inventario", [](QDialog& d) { d.done(ui::mrOk); });
        else
            seam.expectMessage("Data/hora do servidor é muito diferente do computador local.", ui::mrOk);
        module::exFInventario(true);
        EXPECT_EQ(F_Inventario, nullptr) << "a modal register is freed";
        seam.verifyAllConsumed();
    }
    const auto& warnings = seam.shown();
    // The last case is a refused one, so the last entry shown is the warning.
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().caption, ".:: Advertência ::.");
    // The clock's lambda refers to an element of cases, so it is removed before that vector goes
    // out of scope.
    module::setLocalClock({});
}

TEST_F(ModuleTest, ModelessRegistersOpenWithoutClockCheckAndAccumulate)
{
    module::load();
    module::dbSync(host.get());
    // Ten days off would be refused for a modal register, so the two openings below show that
    // modeless ones skip the check.
    module::setLocalClock([] { return QDateTime::currentDateTime().addDays(-10); });
    module::exFInventario(false);
    TF_Inventario* first = F_Inventario;
    module::exFInventario(false);
    // The global points to the newest register only; the earlier one lives on and is reached
    // through first.
    EXPECT_NE(F_Inventario, first);
    EXPECT_EQ(module::openRegisters(), 2);
    EXPECT_TRUE(first->isVisible());
    first->close();
    EXPECT_EQ(module::openRegisters(), 2) << "closing hides, it does not free";
    module::libExit();
    EXPECT_EQ(module::openRegisters(), 0);
    module::setLocalClock({});
}

// The host switches the language by synchronising again: a free-standing
// register keeps its rows, its company list and buttons that match them.
TEST_F(ModuleTest, LanguageSwitchKeepsAFreeStandingRegistersData)
{
    module::load();
    module::dbSync(host.get());
    module::exFInventario(false);
    TF_Inventario* r = F_Inventario;
    ASSERT_TRUE(r->MainTable->isActive());
    const int empresas = r->ComboEmpresa->count();
    // With an empty list the comparisons after the switch would prove nothing.
    ASSERT_GT(empresas, 0);
    const QString empresa = r->ComboEmpresa->currentText();

    // Clears leftover session rows first, so that the language row is the only parameter the
    // second dbSync finds.
    host.exec("delete from orvex.orvex_session where name like '*BDE*%'");
    host.exec("insert into orvex.orvex_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    module::dbSync(host.get());
    EXPECT_EQ(language(), 2);
    EXPECT_TRUE(r->MainTable->isActive());
    EXPECT_EQ(r->ComboEmpresa->count(), empresas);
    EXPECT_EQ(r->ComboEmpresa->currentText(), empresa);
    // The button must still follow the table after the switch: enabled exactly when there are
    // rows.
    EXPECT_EQ(r->B_Altera->isEnabled(), !r->MainTable->isEmpty());
    module::libExit();
}

} // namespace
