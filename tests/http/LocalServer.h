#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What the server saw of one request.
struct ReceivedRequest {
    std::string method;
    std::string target;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;   // "" when absent
    bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
};

// A real HTTP(S) server on 127.0.0.1 with an ephemeral port, run on its own
// thread from construction to destruction. Every method on every path is
// recorded and answered by path:
//   /status/<n>   status n, body "reply <n>", header X-Reply: <n>
//   /set-cookie   200 with Set-Cookie: session=abc123; Path=/
//   /block        never answers until the server is destroyed
//   anything else 200, body "ok"
class LocalServer {
public:
    // Plain HTTP.
    LocalServer();
    // Takes any server, e.g. an httplib::SSLServer.
    explicit LocalServer(std::unique_ptr<httplib::Server> server, std::string scheme);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return m_port; }
    std::string url(std::string_view path) const;
    std::vector<ReceivedRequest> received() const;

private:
    void handle(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme;
    int m_port = -1;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
    std::vector<ReceivedRequest> m_received;
};
