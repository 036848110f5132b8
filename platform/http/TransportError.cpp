/*
 * Sorts libcurl result codes into a few broad kinds and carries code, kind and address in the
 * exception. The constructor stores code and kind as given, without checking one against the
 * other, so they agree only when the thrower derives the kind from the code, as kindOf does.
 */
#include "http/TransportError.h"

#include <curl/curl.h>

#include <utility>

namespace http {

TransportError::TransportError(int curlCode, Kind kind, const std::string& message, std::string address)
    : std::runtime_error(message)
    , m_curlCode(curlCode)
    , m_kind(kind)
    , m_address(std::move(address))
{
}

// Codes not listed fall to Other; a failed host lookup (CURLE_COULDNT_RESOLVE_HOST) is therefore
// Other and not ConnectionRefused.
TransportError::Kind TransportError::kindOf(int curlCode) noexcept
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Kind::InvalidUrl;
    case CURLE_COULDNT_CONNECT:
        return Kind::ConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return Kind::Timeout;
    // Local setup faults, such as an unreadable CA file, count as Tls just like a rejected peer
    // certificate.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return Kind::Tls;
    default:
        return Kind::Other;
    }
}

const char* kindName(TransportError::Kind kind) noexcept
{
    switch (kind) {
    case TransportError::Kind::InvalidUrl:
        return "InvalidUrl";
    case TransportError::Kind::ConnectionRefused:
        return "ConnectionRefused";
    case TransportError::Kind::Timeout:
        return "Timeout";
    case TransportError::Kind::Tls:
        return "Tls";
    case TransportError::Kind::Other:
        return "Other";
    }
    // Reached only by a value outside the enumeration.
    return "Other";
}

} // namespace http
