/*
 * Folds only ASCII letters, whatever the locale, to compare header names; findHeader() returns a
 * copy of the value.
 */
#include "http/Header.h"

#include <algorithm>

namespace http {

namespace {
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool sameHeaderName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal() reads as many characters of b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> findHeader(const Headers& headers, std::string_view name)
{
    for (const Header& h : headers) {
        if (sameHeaderName(h.name, name))
            return h.value;
    }
    return std::nullopt;
}

} // namespace http
