#pragma once

#include <QString>

#include <cstdint>

// Loads libinventario.so and calls its three exports.
class ModuleLoader {
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Fails with a readable reason in errorString().
    bool load(const QString& path);
    bool isLoaded() const { return m_handle != nullptr; }
    QString errorString() const { return m_error; }

    void dbSync(void* connection);
    void exFInventario(bool modal);
    // LibExit, then unload.
    void unload();

private:
    void* m_handle = nullptr;
    void (*m_dbSync)(std::uint32_t, void*, std::uint32_t) = nullptr;
    void (*m_exFInventario)(std::uint32_t, std::uint32_t) = nullptr;
    void (*m_libExit)() = nullptr;
    QString m_error;
};
