#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What the server saw of one request.
struct ReceivedRequest {
    std::string method;
    std::string target; // path and query
    std::string path;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const; // "" when absent
    bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
};

// A real HTTP(S) server on 127.0.0.1 with an ephemeral port, run on its own
// thread from construction to destruction. Every request on every path is
// recorded, then answered by the handler (called without the server's lock).
class LocalServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit LocalServer(Handler handler);
    // Any server, e.g. an httplib::SSLServer, with its scheme.
    LocalServer(Handler handler, std::unique_ptr<httplib::Server> server, std::string scheme);
    // Releases handlers blocked in waitForShutdown, then stops.
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return m_port; }
    // scheme://127.0.0.1:port followed by path.
    std::string url(std::string_view path = {}) const;
    std::vector<ReceivedRequest> received() const;

    // For a handler that must never answer: returns when the server goes.
    void waitForShutdown();

private:
    Handler m_handler;
    std::unique_ptr<httplib::Server> m_server;
    std::string m_scheme;
    int m_port = -1;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stopping = false;
    std::vector<ReceivedRequest> m_received;
};
