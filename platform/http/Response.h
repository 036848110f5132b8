#pragma once

#include "http/Header.h"

#include <optional>
#include <string>
#include <string_view>

namespace http {

// The final reply to a request. Any status, 4xx and 5xx included, is a
// Response; only failures without a status throw TransportError.
struct Response {
    int status = 0;
    std::string body;
    Headers headers; // of the final reply, in the order received

    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
    // The charset parameter of the Content-Type, unquoted and as given
    // ("ISO-8859-1"); none when the reply declares none.
    std::optional<std::string> charset() const;
};

} // namespace http
