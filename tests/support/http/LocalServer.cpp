/*
 * Runs an httplib server on its own thread, records each request and passes it to the test's
 * handler. The mutex guards the recorded requests and the stopping flag, which the server's
 * threads share with the test.
 */
#include "LocalServer.h"

#include <stdexcept>

std::string ReceivedRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

LocalServer::LocalServer(Handler handler)
    : LocalServer(std::move(handler), std::make_unique<httplib::Server>(), "http")
{
}

LocalServer::LocalServer(Handler handler, std::unique_ptr<httplib::Server> server, std::string scheme)
    : m_handler(std::move(handler))
    , m_server(std::move(server))
    , m_scheme(std::move(scheme))
{
    if (!m_server->is_valid())
        throw std::runtime_error("test server is not valid");
    const std::string any = "/.*";
    // The inner block ends the lock before the handler runs, so a handler may call received() or
    // waitForShutdown() without deadlocking on the same mutex.
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        {
            const std::lock_guard lock(m_mutex);
            m_received.push_back({request.method, request.target, request.path, request.headers, request.body});
        }
        m_handler(request, response);
    };
    m_server->Get(any, handle);
    m_server->Post(any, handle);
    m_server->Put(any, handle);
    m_server->Patch(any, handle);
    m_server->Delete(any, handle);
    // Keeps an idle client connection from holding a worker, and with it the shutdown, for longer
    // than about a second.
    m_server->set_keep_alive_timeout(1);

    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("test server could not bind to 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already listens, so requests queue up from here on; waiting
    // until the loop runs makes a later stop() effective.
    while (!m_server->is_running())
        std::this_thread::yield();
}

LocalServer::~LocalServer()
{
    {
        // Set under the mutex so that a handler between testing the flag and going to sleep cannot
        // miss the notification. Blocked handlers must be let go before the join, since the
        // listening thread waits for its workers.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    m_thread.join();
}

std::string LocalServer::url(std::string_view path) const
{
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<ReceivedRequest> LocalServer::received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

void LocalServer::waitForShutdown()
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_stopping; });
}
