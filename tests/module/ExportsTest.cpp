// The real library through its C exports, as the host loads it.
#include "HostConnection.h"

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>

#include <cstdint>

namespace {

// Module-wide windows alive in this process (the library shares Qt with it).
int moduleWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += w->objectName() == "F_Erro" || w->objectName() == "F_PesquisaGlobal" ? 1 : 0;
    return n;
}

TEST(Exports, LoadSyncOpenModelessAndExit)
{
    HostConnection host("Exports");
    void* lib = dlopen(INV_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(std::uint32_t, void*, std::uint32_t)>(dlsym(lib, "DBSync"));
    auto exFInventario = reinterpret_cast<void (*)(std::uint32_t, std::uint32_t)>(dlsym(lib, "Ex_F_Inventario"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && exFInventario && libExit);
    EXPECT_EQ(dlsym(lib, "_ZN6module4loadEv"), nullptr) << "only the three exports are visible";
    EXPECT_EQ(moduleWindows(), 0) << "the load sequence waits until every static initialiser ran";

    host.writeRows({{"*BDE*LANGUAGE", "2"}, {"*BDE*DEFAULT COMPANY", "1"}});
    dbSync(0xDEAD, host.get(), 0xBEEF);
    EXPECT_EQ(moduleWindows(), 2) << "the first export ran the load sequence";
    EXPECT_EQ(host.scalar("select count(*) from orvex.orvex_session"), "0") << "DBSync consumed the rows";
    exFInventario(0, 0x100); // only the low byte counts: modeless
    libExit();
    EXPECT_EQ(moduleWindows(), 0);
    EXPECT_EQ(dlclose(lib), 0);
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
    EXPECT_EQ(host.scalar("select 1"), "1");
}

} // namespace
