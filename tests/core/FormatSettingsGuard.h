/*
 * Copies the shared format settings on construction and writes that copy back on destruction, so
 * even an early return from a test undoes its changes.
 */
#pragma once

#include "core/FormatSettings.h"

// Restores the process format settings a test changed.
class FormatSettingsGuard {
public:
    FormatSettingsGuard()
        : m_saved(core::formatSettings())
    {
    }
    ~FormatSettingsGuard() { core::formatSettings() = m_saved; }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

private:
    core::FormatSettings m_saved;
};
