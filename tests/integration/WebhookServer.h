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
    std::string path;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;   // "" when absent
};

// A stand-in for the ERP's webhook API on 127.0.0.1 (ephemeral port), run on
// its own thread from construction to destruction. Every method on every path
// is recorded and answered with the reply set last (200 with an "OK"
// envelope until told otherwise). In hanging mode it never answers until the
// server is destroyed.
class WebhookServer {
public:
    WebhookServer();
    // Any server, e.g. an httplib::SSLServer, with its scheme.
    WebhookServer(std::unique_ptr<httplib::Server> server, std::string scheme);
    ~WebhookServer();
    WebhookServer(const WebhookServer&) = delete;
    WebhookServer& operator=(const WebhookServer&) = delete;

    void reply(int status, std::string body, std::string contentType = "application/json");
    void hang();

    int port() const { return m_port; }
    // Base address without a trailing "/": scheme://127.0.0.1:port + path.
    std::string url(std::string_view path = {}) const;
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
    bool m_hanging = false;
    int m_status = 200;
    std::string m_body = R"({"status":"OK","message":"Recebido"})";
    std::string m_contentType = "application/json";
    std::vector<ReceivedRequest> m_received;
};
