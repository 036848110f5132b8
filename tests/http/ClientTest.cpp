#include "ClosedPort.h"
#include "MakeRequest.h"
#include "PathServer.h"
#include "ScopedEnv.h"

#include "http/Client.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    PathServer server;
    http::Client client; // declared after the server: closes its connections first
};

struct MethodCase {
    const char* name;
    http::Method method;
    std::string body;
    bool contentType; // the caller sets Content-Type
};

// One client for the whole table, so options of one request (a POST body)
// must not leak into the next (a GET).
TEST_F(HttpClientTest, RequestReachesServerAsSent)
{
    const std::vector<MethodCase> cases = {
        {"POST with body", http::Method::Post, R"({"documento":"inventario","itens":[1,2]})", true},
        {"GET after a POST", http::Method::Get, "", false},
        {"PUT with body", http::Method::Put, R"({"a":"ção"})", true},
        {"DELETE with body", http::Method::Delete, R"({"id":7})", true},
        {"DELETE without body", http::Method::Delete, "", false},
        {"PATCH with body", http::Method::Patch, R"({"b":false})", true},
        {"POST without body or type", http::Method::Post, "", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MethodCase& c = cases[i];
        SCOPED_TRACE(c.name);
        http::Request request;
        request.method = c.method;
        request.url = server.url("/api/inventario?x=1");
        request.body = c.body;
        if (c.contentType)
            request.headers.push_back({"Content-Type", "application/json"});
        request.headers.push_back({"Content-Encoding", "UTF-8"});
        request.headers.push_back({"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"});
        request.headers.push_back({"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"});
        request.basicAuth = http::BasicAuth{"erp", "s3cr3t-pw"};

        const http::Response response = client.send(request);

        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "ok");
        const std::vector<ReceivedRequest> received = server.received();
        // Basic credentials go with the first request: no challenge round trip.
        ASSERT_EQ(received.size(), i + 1);
        const ReceivedRequest& seen = received.back();
        EXPECT_EQ(seen.method, http::methodName(c.method));
        EXPECT_EQ(seen.target, "/api/inventario?x=1");
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.header("Authorization"), "Basic ZXJwOnMzY3IzdC1wdw==");
        EXPECT_EQ(seen.header("Content-Encoding"), "UTF-8");
        EXPECT_EQ(seen.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        EXPECT_EQ(seen.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(seen.header("Content-Type"), c.contentType ? "application/json" : "");
        EXPECT_FALSE(seen.hasHeader("Expect"));
        if (c.method == http::Method::Get) {
            EXPECT_FALSE(seen.hasHeader("Content-Length")) << "a GET must not carry the earlier POST body";
        }
    }
}

TEST_F(HttpClientTest, RequestWithoutCredentialsSendsNoAuthorization)
{
    client.send(makeRequest(http::Method::Post, server.url("/a"), "x"));
    client.send(makeRequest(http::Method::Get, server.url("/b")));

    for (const ReceivedRequest& seen : server.received())
        EXPECT_FALSE(seen.hasHeader("Authorization")) << seen.target;
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsRefusedAndNothingIsSent)
{
    const std::vector<http::Header> bad = {
        {"X-Injected", "a\r\nX-Evil: 1"}, {"X-Injected", "a\nb"}, {"X-Bad\r\nName", "1"}, {"X Bad", "1"}, {"", "1"},
    };
    for (const http::Header& header : bad) {
        SCOPED_TRACE(header.name + " = " + header.value);
        http::Request request = makeRequest(http::Method::Get, server.url("/"));
        request.headers = {header};
        EXPECT_THROW(client.send(request), std::invalid_argument);
    }
    EXPECT_TRUE(server.received().empty());
}

TEST_F(HttpClientTest, CookiesOfOneReplyGoWithTheNextRequestOfTheSameClient)
{
    client.send(makeRequest(http::Method::Get, server.url("/set-cookie")));
    client.send(makeRequest(http::Method::Post, server.url("/next"), "{}"));
    client.send(makeRequest(http::Method::Get, server.url("/after-next")));
    http::Client otherClient;
    otherClient.send(makeRequest(http::Method::Get, server.url("/other")));

    const std::vector<ReceivedRequest> received = server.received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_FALSE(received[0].hasHeader("Cookie"));
    EXPECT_EQ(received[1].header("Cookie"), "session=abc123");
    EXPECT_EQ(received[2].header("Cookie"), "session=abc123") << "kept across every request";
    EXPECT_FALSE(received[3].hasHeader("Cookie")) << "cookies belong to one client";
}

TEST(HttpResponse, CharsetIsTheContentTypeParameter)
{
    struct Case {
        std::optional<std::string> contentType;
        std::optional<std::string> charset;
    };
    const std::vector<Case> cases = {
        {"application/json; charset=ISO-8859-1", "ISO-8859-1"},
        {"text/html;CHARSET=\"windows-1252\"", "windows-1252"},
        {"application/json; boundary=x ; charset = utf-8 ", "utf-8"},
        {"application/json", std::nullopt},
        {"application/json; charset=", std::nullopt},
        {"application/json; xcharset=latin1", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType.value_or("<none>"));
        http::Response response;
        if (c.contentType)
            response.headers.push_back({"content-type", *c.contentType});
        EXPECT_EQ(response.charset(), c.charset);
    }
}

// Error statuses are replies, not failures.
TEST_F(HttpClientTest, StatusBodyAndHeadersOfEveryReplyAreReturned)
{
    for (int status : {200, 201, 302, 400, 401, 403, 404, 414, 415, 500, 503, 511}) {
        SCOPED_TRACE(status);
        const std::string code = std::to_string(status);
        const http::Response response =
            client.send(makeRequest(http::Method::Post, server.url("/status/" + code), "{}"));

        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "reply " + code);
        EXPECT_EQ(response.header("x-reply"), code) << "header names compare without case";
        EXPECT_EQ(response.header("Content-Type"), "text/plain");
        EXPECT_EQ(response.header("X-Absent"), std::nullopt);
    }
}

TEST_F(HttpClientTest, EnvironmentProxyNeverCatchesLoopbackCalls)
{
    const ClosedPort deadProxy;
    const std::string proxy = deadProxy.url("");
    const ScopedEnv http_proxy("http_proxy", proxy);
    const ScopedEnv HTTP_PROXY("HTTP_PROXY", proxy);
    const ScopedEnv https_proxy("https_proxy", proxy);
    const ScopedEnv all_proxy("ALL_PROXY", proxy);
    const ScopedEnv no_proxy("no_proxy", std::nullopt);
    const ScopedEnv NO_PROXY("NO_PROXY", std::nullopt);
    http::Client proxied;

    const http::Response response = proxied.send(makeRequest(http::Method::Get, server.url("/direct")));

    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(server.received().size(), 1u);
}

TEST(HttpClientSettings, TimeOutsAndCaBundleComeFromTheEnvironment)
{
    struct Case {
        std::optional<std::string> connect;
        std::optional<std::string> total;
        std::chrono::milliseconds expectedConnect;
        std::chrono::milliseconds expectedTotal;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 15s, 120s},
        {"2", "30", 2s, 30s},
        {"0.5", "1.25", 500ms, 1250ms},
        {"abc", "", 15s, 120s},
        {"-1", "0", 15s, 120s},
        {"3s", "1,5", 15s, 120s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect.value_or("<unset>") + " / " + c.total.value_or("<unset>"));
        const ScopedEnv connect("INV_HTTP_CONNECT_TIMEOUT", c.connect);
        const ScopedEnv total("INV_HTTP_TIMEOUT", c.total);
        const http::Client client;
        EXPECT_EQ(client.connectTimeout(), c.expectedConnect);
        EXPECT_EQ(client.timeout(), c.expectedTotal);
    }

    const ScopedEnv bundle("INV_HTTP_CA_BUNDLE", "/etc/inv/ca.pem");
    http::Client client;
    EXPECT_EQ(client.caBundle(), "/etc/inv/ca.pem");
    client.setTimeout(1s);
    client.setConnectTimeout(250ms);
    EXPECT_EQ(client.timeout(), 1s);
    EXPECT_EQ(client.connectTimeout(), 250ms);
}

} // namespace
