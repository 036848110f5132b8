/*
 * Runs a real HTTP server for tests and records what it receives. The constructor binds a port,
 * then starts the listening thread; requests reach handle(), which records first and answers by
 * path afterwards. m_mutex guards the record and m_stopping, because handlers run on server
 * threads while a test reads from its own. Destruction releases blocked handlers before it stops
 * the server and joins the thread.
 */
#include "LocalServer.h"

#include <stdexcept>

std::string ReceivedRequest::header(const std::string& name) const
{
    // httplib ignores case in header names; a repeated header yields just one of its values.
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

LocalServer::LocalServer()
    : LocalServer(std::make_unique<httplib::Server>(), "http")
{
}

LocalServer::LocalServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : m_server(std::move(server))
    , m_scheme(std::move(scheme))
{
    if (!m_server->is_valid())
        throw std::runtime_error("test server is not valid");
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

    // Binding before the thread starts makes the port known, so url() works once construction
    // ends.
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
        // Setting the flag under the mutex keeps a handler from missing the wake-up between
        // testing it and going to sleep.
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

void LocalServer::handle(const httplib::Request& request, httplib::Response& response)
{
    std::unique_lock lock(m_mutex);
    m_received.push_back({request.method, request.target, request.headers, request.body});

    const std::string& path = request.path;
    if (path.starts_with("/status/")) {
        // The prefix has 8 characters, so "/status/404" leaves "404".
        const std::string code = path.substr(8);
        response.status = std::stoi(code);
        response.set_header("X-Reply", code);
        response.set_content("reply " + code, "text/plain");
    } else if (path == "/set-cookie") {
        response.set_header("Set-Cookie", "session=abc123; Path=/");
        response.set_content("set", "text/plain");
    } else if (path == "/block") {
        // wait() gives up the mutex while it sleeps, so other requests and received() can proceed.
        m_released.wait(lock, [this] { return m_stopping; });
        response.set_content("late", "text/plain");
    } else {
        response.set_content("ok", "text/plain");
    }
}
