#pragma once

#include "http/Header.h"
#include "http/Method.h"

#include <chrono>
#include <optional>
#include <string>

namespace http {

// Credentials for HTTP Basic authentication. They are sent with the first
// request, without waiting for a challenge.
struct BasicAuth {
    std::string user;
    std::string password;
};

// One request as the client sends it. Headers go out in the order given.
// The body is sent for POST, PUT and PATCH (even when empty) and for GET and
// DELETE when it is not empty. No Content-Type is invented: set it here.
struct Request {
    Method method = Method::Get;
    std::string url;
    Headers headers;
    std::string body;
    std::optional<BasicAuth> basicAuth;
    // Override the client's time-outs for this request only.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> timeout;
};

} // namespace http
