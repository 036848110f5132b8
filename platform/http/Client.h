#pragma once

#include "http/Request.h"
#include "http/Response.h"

#include <chrono>
#include <memory>
#include <string>

namespace http {

// A synchronous HTTP/1.1 client over one libcurl easy handle, kept for the
// client's life together with its cookies and open connections.
//
// - TLS peers are verified against the system CA store, or against the
//   bundle named by INV_HTTP_CA_BUNDLE / setCaBundle().
// - Time-outs default to 15 s to connect and 120 s in all; the environment
//   variables INV_HTTP_CONNECT_TIMEOUT and INV_HTTP_TIMEOUT (seconds, may be
//   fractional) change the defaults, read when the client is created.
// - Calls to 127.0.0.1, localhost and ::1 never go through a proxy.
// - Redirects are not followed; a 3xx is returned as it is.
// - send() returns every reply that has a status, errors included, and
//   throws TransportError when there is none. A header name or value with a
//   line break is refused with std::invalid_argument.
//
// Not thread-safe: use one client per thread. A moved-from client may only
// be destroyed or assigned to.
class Client {
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{15'000};
    static constexpr std::chrono::milliseconds defaultTimeout{120'000};

    Client();
    ~Client();
    Client(Client&&) noexcept;
    Client& operator=(Client&&) noexcept;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Zero means no limit.
    std::chrono::milliseconds connectTimeout() const;
    void setConnectTimeout(std::chrono::milliseconds timeout);
    // Whole exchange, connecting included.
    std::chrono::milliseconds timeout() const;
    void setTimeout(std::chrono::milliseconds timeout);

    // PEM file of trusted certificates; empty means the system store.
    const std::string& caBundle() const;
    void setCaBundle(std::string path);

    Response send(const Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace http
