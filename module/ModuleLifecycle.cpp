/*
 * Takes the library from loading through synchronising to release, with g_state marking how far it
 * has come. Loading builds the shared forms and the data module, synchronising puts the data
 * module's database on a connection received from the caller, and opening a register loads first
 * if needed. Release goes in dependency order, registers first and the application object last,
 * after which loading can start again.
 */
#include "module/ModuleLifecycle.h"

#include "core/Convert.h"
#include "core/FormatSettings.h"
#include "core/LanguageDispatcher.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/base/TF_ProcessarContabilizacaoInconsistencia.h"
#include "forms/dialogs/SearchDialogs.h"
#include "forms/dialogs/TF_FiltroGlobal2.h"
#include "forms/report/TF_Listagem5.h"
#include "inventory/closing/TF_FechamentoContagemInventario.h"
#include "inventory/closing/TF_FechamentoInventarioProduto.h"
#include "inventory/register/TF_Inventario.h"
#include "session/DataModuleLibrary.h"
#include "session/ServerRoutines.h"
#include "session/TF_Erro.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QPointer>

#include <libpq-fe.h>

namespace module {
namespace {

State g_state = State::NotLoaded;
std::function<QDateTime()> g_localClock;
// Windows destroyed elsewhere leave null entries, which stay until libExit; openRegisters skips
// them when counting.
QList<QPointer<TF_Inventario>> g_modeless;
QApplication* g_ownApp = nullptr;
// QApplication keeps a reference to argc and uses argv for its whole life, so they live here and
// not on the stack of ensureApplication.
int g_argc = 1;
char g_arg0[] = "inventario";
char* g_argv[] = {g_arg0, nullptr};

QDateTime localNow()
{
    return g_localClock ? g_localClock() : QDateTime::currentDateTime();
}

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Set only when the process had no application object, so libExit does not delete one created
    // by the host.
    g_ownApp = new QApplication(g_argc, g_argv);
}

template <class T> void release(T*& instance)
{
    // The global is null before the destructor runs, so code called from it does not find a
    // half-destroyed object.
    T* doomed = instance;
    instance = nullptr;
    delete doomed;
}

} // namespace

State state()
{
    return g_state;
}

void setLocalClock(std::function<QDateTime()> clock)
{
    g_localClock = std::move(clock);
}

int openRegisters()
{
    int n = 0;
    for (const auto& r : std::as_const(g_modeless))
        n += r ? 1 : 0;
    return n;
}

void load()
{
    if (g_state == State::Loaded || g_state == State::Synchronised)
        return;
    // Qt widgets need an application object to exist before they are built.
    ensureApplication();
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    TF_FiltroGlobal2::Registra();
    TF_FechamentoContagemInventario::Registra();
    TF_FechamentoInventarioProduto::Registra();
    F_Erro = new TF_Erro;
    InstalaInconsistenciaContabil(*F_Erro);
    TF_EntryGrid5::CriaListagem5 = [] { return std::make_unique<TF_Listagem5>(); };
    DataModule_Library = new TDataModule_Library;
    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    g_state = State::Loaded;
}

void dbSync(pg_conn* handle)
{
    load();
    ui::setExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    db::Database* database = DataModule_Library->Database1;
    // A window left open (a free-standing register) keeps its data: what was
    // open is read again on the connection received.
    QList<QPointer<db::Query>> abertas;
    // Noted before closeDataSets, while the queries still count as active; QPointer covers those
    // destroyed before the reopening below.
    for (db::Query* q : database->activeDataSets())
        abertas << q;
    database->closeDataSets();
    database->close();
    // PQstatus reports CONNECTION_BAD for a null handle, so that is refused here too.
    if (PQstatus(handle) != CONNECTION_OK)
        throw db::DbError(QStringLiteral("A conexão recebida do sistema não está aberta"), QStringLiteral("08003"));
    database->adoptHandle(handle);
    // The session parameters are fetched while the handle is adopted and set while it is detached,
    // hence the two adoptions.
    const QString parametros = ParametrosSessaoBDE();
    database->detachHandle();
    database->setParamsText(parametros);
    database->adoptHandle(handle);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(
        core::strToIntDef(database->param(QStringLiteral("LANGUAGE")), 1));
    g_state = State::Synchronised;
    for (const QPointer<db::Query>& q : std::as_const(abertas))
        if (q && !q->isActive())
            q->open();
}

void exFInventario(bool modal)
{
    load();
    auto* registro = new TF_Inventario;
    F_Inventario = registro;
    QDateTime servidor;
    QDateTime local;
    try {
        servidor = DataHoraServidor();
        local = localNow();
    } catch (...) {
        // Another call may have put its own register in F_Inventario meanwhile, so the pointer is
        // cleared only if it is still this one.
        if (F_Inventario == registro)
            F_Inventario = nullptr;
        delete registro;
        throw;
    }
    // A free-standing register opens without the clock comparison and goes into the list, from
    // which libExit deletes it if it still exists.
    if (!modal) {
        g_modeless.append(registro);
        registro->show();
        return;
    }
    constexpr qint64 tolerance = 3 * 60 * 60; // 0.125 day
    // With the server at 12:00, local times from 09:00 to 15:00 pass; at 15:01 the warning appears
    // and the register is deleted unshown.
    if (servidor.addSecs(-tolerance) > local || servidor.addSecs(tolerance) < local) {
        ui::interaction().messageBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                     QStringLiteral(".:: Advertência ::."), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    } else {
        try {
            ui::interaction().showModal(registro);
        } catch (...) {
            if (F_Inventario == registro)
                F_Inventario = nullptr;
            delete registro;
            throw;
        }
    }
    if (F_Inventario == registro)
        F_Inventario = nullptr;
    delete registro;
}

void libExit()
{
    if (g_state == State::NotLoaded || g_state == State::Released) {
        g_state = State::Released;
        return;
    }
    // Registers use the instances below: they go first.
    for (const auto& r : std::as_const(g_modeless))
        delete r.data();
    g_modeless.clear();
    F_Inventario = nullptr;
    TF_EntryGrid5::CriaListagem5 = nullptr;
    // The handler dereferences F_Erro, so it goes before that form is released.
    ui::setExceptionHandler({});
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
    g_state = State::Released;
    if (g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
}

} // namespace module
