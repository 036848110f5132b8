#pragma once

#include <stdexcept>
#include <string>

namespace http {

// A request that got no HTTP status at all: the connection was refused,
// timed out, TLS failed, or the transfer broke. The message names the
// method and the address without credentials, query or fragment, and never
// contains a password.
class TransportError : public std::runtime_error {
public:
    enum class Kind { ConnectionRefused, Timeout, Tls, Other };

    TransportError(int curlCode, Kind kind, const std::string& message);

    int curlCode() const noexcept { return m_curlCode; }   // a CURLcode
    Kind kind() const noexcept { return m_kind; }

    // How a CURLcode is classified.
    static Kind kindOf(int curlCode) noexcept;

private:
    int m_curlCode;
    Kind m_kind;
};

const char* kindName(TransportError::Kind kind) noexcept;

} // namespace http
