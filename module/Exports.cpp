// The library's three exports. Nothing throws across them: a failure goes to
// the application's exception handler (the error dialog once DBSync ran).
#include "module/ModuleLifecycle.h"

#include "ui/Guard.h"

#include <cstdint>

#define INV_EXPORT extern "C" __attribute__((visibility("default")))

// No static initialiser of this library runs the load sequence: at dlopen the
// namespace-scope constants of the files initialised after it would still be
// unset. The exports run it on first use (module::load does it once), when
// every initialiser is done.

INV_EXPORT void DBSync(std::uint32_t, void* handle, std::uint32_t)
{
    ui::guard([handle] { module::dbSync(static_cast<pg_conn*>(handle)); });
}

INV_EXPORT void Ex_F_Inventario(std::uint32_t, std::uint32_t modal)
{
    ui::guard([modal] { module::exFInventario((modal & 0xFFu) != 0); });
}

INV_EXPORT void LibExit()
{
    ui::guard([] { module::libExit(); });
}
