/*
 * Overrides an environment variable for one scope: the constructor saves the old state and the
 * destructor puts it back through the same apply().
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or unsets) an environment variable and restores it when leaving scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value)
        : m_name(name)
    {
        // Copied before apply() changes the variable; if it was unset, m_old stays empty and the
        // destructor unsets it again.
        if (const char* old = std::getenv(name))
            m_old = old;
        apply(value);
    }
    ~ScopedEnv() { apply(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};
