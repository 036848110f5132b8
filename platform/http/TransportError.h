#pragma once

#include <stdexcept>
#include <string>

namespace http {

// A request that got no HTTP status at all: the address was refused as
// malformed or of another protocol, the connection was refused, timed out,
// TLS failed, or the transfer broke. The message names the method and the
// address without credentials, query or fragment, and never contains a
// password.
class TransportError : public std::runtime_error {
public:
    enum class Kind { InvalidUrl, ConnectionRefused, Timeout, Tls, Other };

    TransportError(int curlCode, Kind kind, const std::string& message, std::string address = {});

    int curlCode() const noexcept { return m_curlCode; } // a CURLcode
    Kind kind() const noexcept { return m_kind; }
    // The address of the request as the message names it; empty when the
    // failure came before any request.
    const std::string& address() const noexcept { return m_address; }

    // How a CURLcode is classified.
    static Kind kindOf(int curlCode) noexcept;

private:
    int m_curlCode;
    Kind m_kind;
    std::string m_address;
};

const char* kindName(TransportError::Kind kind) noexcept;

} // namespace http
