/*
 * Runs a small HTTP server on a thread of its own, records what arrives and answers with a reply
 * the test can change. Test thread and request handlers share the recorded list, the reply and the
 * flags, all guarded by m_mutex.
 */
#include "WebhookServer.h"

#include <stdexcept>

std::string ReceivedRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

WebhookServer::WebhookServer()
    : WebhookServer(std::make_unique<httplib::Server>(), "http")
{
}

WebhookServer::WebhookServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : m_server(std::move(server))
    , m_scheme(std::move(scheme))
{
    // Checks come before the thread starts, so a throw here leaves no running thread behind.
    if (!m_server->is_valid())
        throw std::runtime_error("webhook test server is not valid");
    const std::string any = "/.*";
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    m_server->Get(any, handler);
    m_server->Post(any, handler);
    m_server->Put(any, handler);
    m_server->Patch(any, handler);
    m_server->Delete(any, handler);
    m_server->set_keep_alive_timeout(1);

    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("webhook test server could not bind to 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket listens already; waiting for the loop makes stop() effective.
    while (!m_server->is_running())
        std::this_thread::yield();
}

WebhookServer::~WebhookServer()
{
    {
        // A hanging handler waits for m_stopping. Unless it is set and notified before stop(),
        // join() would wait forever for that handler.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    m_thread.join();
}

void WebhookServer::reply(int status, std::string body, std::string contentType)
{
    const std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = std::move(body);
    m_contentType = std::move(contentType);
}

void WebhookServer::hang()
{
    const std::lock_guard lock(m_mutex);
    m_hanging = true;
}

// The path is appended as it stands, so it needs its own leading slash.
std::string WebhookServer::url(std::string_view path) const
{
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<ReceivedRequest> WebhookServer::received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

void WebhookServer::handle(const httplib::Request& request, httplib::Response& response)
{
    std::unique_lock lock(m_mutex);
    // Recorded before the hang check, so a request that gets no answer still shows in received().
    m_received.push_back({request.method, request.path, request.headers, request.body});
    if (m_hanging) {
        // The wait gives up the mutex, so other calls go on while this one hangs.
        m_released.wait(lock, [this] { return m_stopping; });
        return;
    }
    response.status = m_status;
    if (!m_body.empty())
        response.set_content(m_body, m_contentType);
}
