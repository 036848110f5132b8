/*
 * Finds the charset in the Content-Type header by walking its parameters: text/html;
 * Charset="utf-8" gives utf-8.
 */
#include "http/Response.h"

namespace http {

namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<std::string> Response::charset() const
{
    const std::optional<std::string> contentType = header("Content-Type");
    if (!contentType)
        return std::nullopt;
    std::string_view rest(*contentType);
    // The media type comes first; parameters follow, each after a ";".
    for (std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
        rest.remove_prefix(semicolon + 1);
        const std::string_view parameter = rest.substr(0, rest.find(';'));
        const std::size_t equals = parameter.find('=');
        // A parameter without "=" is skipped, and the name matches in any letter case.
        if (equals == std::string_view::npos || !sameHeaderName(trimmed(parameter.substr(0, equals)), "charset"))
            continue;
        std::string_view value = trimmed(parameter.substr(equals + 1));
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = trimmed(value.substr(1, value.size() - 2));
        // An empty value ends the search, so a later charset parameter is not considered.
        if (value.empty())
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

} // namespace http
