/*
 * Checks how http::Client reports requests that end without an HTTP status. The tests provoke
 * failures with a closed port, a silent server, an untrusted certificate or a bad address, then
 * inspect the kind, curl code and text of the TransportError. Requests carry a password so that
 * the messages can be searched for it. failureOf() turns the exception into a value, which lets
 * the checks run after the servers involved are gone.
 */
#include "ClosedPort.h"
#include "MakeRequest.h"
#include "PathServer.h"
#include "ScopedEnv.h"
#include "SelfSignedCertificate.h"
#include "TempDir.h"

#include "http/Client.h"
#include "http/TransportError.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Shared by the requests and the message checks, so a search for it finds exactly what was sent.
constexpr const char* kPassword = "s3cr3t-pw";

// Held by pointer because the server can't be copied and its handler captures this, so the object
// has to stay at one address.
std::unique_ptr<PathServer> tlsServer(const SelfSignedCertificate& certificate)
{
    // SSLServer takes its own references to the certificate and the key.
    return std::make_unique<PathServer>(
        std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key()), "https");
}

// Returns the caught error by value. An unexpected response records a test failure and gives
// nullopt, at which the callers' ASSERT_TRUE stops; exceptions of other types pass through to the
// test.
std::optional<http::TransportError> failureOf(http::Client& client, const http::Request& request)
{
    try {
        const http::Response response = client.send(request);
        ADD_FAILURE() << "expected a transport failure, got status " << response.status;
    } catch (const http::TransportError& e) {
        return e;
    }
    return std::nullopt;
}

// The password travels as Basic authentication here, not in the URL; a test that wants it in the
// address has to move it.
http::Request postWithPassword(std::string url)
{
    http::Request request = makeRequest(http::Method::Post, std::move(url), R"({"documento":"inventario"})");
    request.headers = {{"Content-Type", "application/json"}};
    request.basicAuth = http::BasicAuth{"erp", kPassword};
    return request;
}

// One way to fail and what the client must report for it. The curl code is checked besides the
// kind, since several codes may share a kind.
struct FailureCase {
    const char* name;
    http::TransportError::Kind kind;
    int curlCode;
    // Sends a request that fails; servers it needs live inside the call.
    std::function<std::optional<http::TransportError>(http::Client&)> provoke;
};

// Every failure without a status is classified by kind, names the address
// it went to, and never shows the password, wherever the password was given.
TEST(HttpTransportError, FailuresAreClassifiedAndNeverShowThePassword)
{
    const std::vector<FailureCase> cases = {
        {"refused port", http::TransportError::Kind::ConnectionRefused, CURLE_COULDNT_CONNECT,
         [](http::Client& client) {
             // Lives until the return value is built, so the port is held for the whole request.
             const ClosedPort port;
             return failureOf(client, postWithPassword(port.url("/api/inventario?token=abc")));
         }},
        {"refused port, credentials in the address", http::TransportError::Kind::ConnectionRefused,
         CURLE_COULDNT_CONNECT,
         [](http::Client& client) {
             const ClosedPort port;
             http::Request request = postWithPassword(port.url("/api/inventario?token=abc"));
             // Replacing zero characters inserts the credentials just before the host, so the
             // address reads "erp:", password, "@", host.
             request.url.replace(request.url.find("127.0.0.1"), 0, std::string("erp:") + kPassword + "@");
             // Without this the password would also come from basicAuth, and the case would not
             // test the address alone.
             request.basicAuth.reset();
             return failureOf(client, request);
         }},
        {"server never answers", http::TransportError::Kind::Timeout, CURLE_OPERATION_TIMEDOUT,
         [](http::Client& client) {
             const PathServer server; // its destructor releases the blocked handler
             // Bounds the wait, as /block answers only when the server is destroyed, and that
             // happens after failureOf() has returned.
             client.setTimeout(1s);
             return failureOf(client, postWithPassword(server.url("/block?token=abc")));
         }},
        {"self-signed certificate", http::TransportError::Kind::Tls, CURLE_PEER_FAILED_VERIFICATION,
         [](http::Client& client) {
             const SelfSignedCertificate certificate;
             const auto server = tlsServer(certificate);
             return failureOf(client, postWithPassword(server->url("/api/inventario?token=abc")));
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client per case, because a case may change its settings, as the timeout case does.
        http::Client client;
        const std::optional<http::TransportError> error = c.provoke(client);
        // A fatal assertion leaves the whole test, so the cases after a failing one do not run.
        ASSERT_TRUE(error.has_value());
        const std::string message = error->what();

        EXPECT_EQ(error->kind(), c.kind) << http::kindName(error->kind()) << ": " << message;
        EXPECT_EQ(error->curlCode(), c.curlCode) << message;
        // The message has to leave out the password and the query but still name the host, or it
        // would be no help in finding the fault.
        EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
        EXPECT_EQ(message.find("token=abc"), std::string::npos) << message;
        EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
    }
}

// The refusal above is a real TLS check: the same server is reached once
// its certificate is trusted, through the setter or the environment.
TEST(HttpTransportError, TrustedCertificateIsAccepted)
{
    const SelfSignedCertificate certificate;
    const TempDir dir;
    const std::filesystem::path bundle = dir.path() / "ca.pem";
    certificate.writePem(bundle);
    const auto server = tlsServer(certificate);

    // This client is used before the environment variable is set, so its success rests on the
    // setter alone.
    http::Client bySetter;
    bySetter.setCaBundle(bundle.string());
    EXPECT_EQ(bySetter.send(postWithPassword(server->url("/setter"))).status, 200);

    // Set before the second client is constructed, which gets no setCaBundle() call and so depends
    // on the variable.
    const ScopedEnv env("INV_HTTP_CA_BUNDLE", bundle.string());
    http::Client byEnvironment;
    EXPECT_EQ(byEnvironment.send(postWithPassword(server->url("/environment"))).status, 200);

    const std::vector<ReceivedRequest> received = server->received();
    // Both requests must have reached the server, in sending order; index 0 is the one to /setter.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, R"({"documento":"inventario"})");
}

// A CA bundle that cannot be read is a TLS failure, not a silent fallback
// to the system store.
TEST(HttpTransportError, UnreadableCaBundleIsATlsFailure)
{
    const SelfSignedCertificate certificate;
    const auto server = tlsServer(certificate);
    const TempDir dir;
    // The folder is new and empty, so the named file can't exist.
    const ScopedEnv env("INV_HTTP_CA_BUNDLE", (dir.path() / "missing.pem").string());
    http::Client client;

    const std::optional<http::TransportError> error = failureOf(client, postWithPassword(server->url("/")));

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), http::TransportError::Kind::Tls) << error->what();
    // The failure has to come before the request is delivered; an entry here would mean that the
    // password had left the client.
    EXPECT_TRUE(server->received().empty());
}

// An address curl refuses is named in the failure as it was given, still
// without credentials, query or fragment; other protocols count as refused.
TEST(HttpTransportError, RefusedAddressIsNamedWithoutCredentials)
{
    // address is what the error must show: url without user, password, query and fragment, but
    // otherwise unchanged, even a space at its start.
    struct Case {
        std::string url;
        std::string address;
        int curlCode;
    };
    // No server is needed, since these addresses are refused before any connection. In the second
    // case the credentials, "?token=abc" and "#f" go, while the space in "/a b" that makes it
    // malformed stays.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:1/api inventario", "http://127.0.0.1:1/api inventario", CURLE_URL_MALFORMAT},
        {std::string("http://erp:") + kPassword + "@127.0.0.1:1/a b?token=abc#f", "http://127.0.0.1:1/a b",
         CURLE_URL_MALFORMAT},
        {" http://127.0.0.1:1/api", " http://127.0.0.1:1/api", CURLE_URL_MALFORMAT},
        {"file:///etc/passwd", "file:///etc/passwd", CURLE_UNSUPPORTED_PROTOCOL},
        {"htp://127.0.0.1:1/api", "htp://127.0.0.1:1/api", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        http::Client client;
        http::Request request = postWithPassword(c.url);
        const std::optional<http::TransportError> error = failureOf(client, request);
        ASSERT_TRUE(error.has_value());
        const std::string message = error->what();

        EXPECT_EQ(error->kind(), http::TransportError::Kind::InvalidUrl) << message;
        EXPECT_EQ(error->curlCode(), c.curlCode) << message;
        EXPECT_EQ(error->address(), c.address);
        EXPECT_NE(message.find(c.address), std::string::npos) << message;
        EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
    }
}

} // namespace
