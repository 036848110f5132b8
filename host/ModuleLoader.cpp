/*
 * Opens a shared library at run time and forwards calls to the three functions it exports. load
 * succeeds only when all three are found; unload runs LibExit while the code is still mapped, then
 * clears every pointer, so a repeated unload does nothing.
 */
#include "ModuleLoader.h"

#include <dlfcn.h>

ModuleLoader::~ModuleLoader()
{
    unload();
}

bool ModuleLoader::load(const QString& path)
{
    // RTLD_NOW makes an unresolved function fail here and not at its first call.
    m_handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    m_dbSync = reinterpret_cast<decltype(m_dbSync)>(dlsym(m_handle, "DBSync"));
    m_exFInventario = reinterpret_cast<decltype(m_exFInventario)>(dlsym(m_handle, "Ex_F_Inventario"));
    m_libExit = reinterpret_cast<decltype(m_libExit)>(dlsym(m_handle, "LibExit"));
    if (!m_dbSync || !m_exFInventario || !m_libExit) {
        m_error = QStringLiteral("%1 não exporta DBSync, Ex_F_Inventario e LibExit").arg(path);
        dlclose(m_handle);
        m_handle = nullptr;
        return false;
    }
    return true;
}

void ModuleLoader::dbSync(void* connection)
{
    if (m_dbSync)
        m_dbSync(0, connection, 0);
}

void ModuleLoader::exFInventario(bool modal)
{
    if (m_exFInventario)
        m_exFInventario(0, modal ? 1u : 0u);
}

void ModuleLoader::unload()
{
    if (!m_handle)
        return;
    m_libExit();
    dlclose(m_handle);
    m_handle = nullptr;
    m_dbSync = nullptr;
    m_exFInventario = nullptr;
    m_libExit = nullptr;
}
