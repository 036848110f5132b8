#pragma once

#include <QDateTime>

#include <functional>

struct pg_conn;

// The module's lifecycle behind its three exports.
//
// The load sequence runs at the first DBSync or Ex_F_Inventario, never inside
// dlopen: only then have all the library's static initialisers run. A host
// without a QApplication gets one created by the module then (and deleted by
// LibExit).
//
// States: Loaded (instances created, no database work, exceptions to the
// plain error box), Synchronised (after DBSync: the host's connection adopted,
// exceptions to the error dialog), Released (after LibExit: nothing works).
namespace module {

enum class State { NotLoaded, Loaded, Synchronised, Released };

State state();

// Library load: the module-wide instances in their order, short date format.
// Runs once (the first export calls it); later calls do nothing.
void load();

void dbSync(pg_conn* handle);
void exFInventario(bool modal);
void libExit();

// The local clock compared with the server's (tests inject one).
void setLocalClock(std::function<QDateTime()> clock);

// Registers shown modelessly and still alive.
int openRegisters();

} // namespace module
