#pragma once

#include "LocalServer.h"

#include <mutex>
#include <string>

// A stand-in for the ERP's webhook API on 127.0.0.1 (ephemeral port). Every
// request is recorded and answered with the reply set last (200 with an "OK"
// envelope until told otherwise); in hanging mode it never answers until the
// server is destroyed.
class WebhookServer : public LocalServer {
public:
    WebhookServer()
        : LocalServer([this](const auto& rq, auto& rs) { answer(rq, rs); })
    {
    }
    WebhookServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : LocalServer([this](const auto& rq, auto& rs) { answer(rq, rs); }, std::move(server), std::move(scheme))
    {
    }

    void reply(int status, std::string body, std::string contentType = "application/json")
    {
        const std::lock_guard lock(m_replyMutex);
        m_status = status;
        m_body = std::move(body);
        m_contentType = std::move(contentType);
    }

    void hang()
    {
        const std::lock_guard lock(m_replyMutex);
        m_hanging = true;
    }

private:
    void answer(const httplib::Request&, httplib::Response& response)
    {
        std::unique_lock lock(m_replyMutex);
        if (m_hanging) {
            lock.unlock();
            waitForShutdown();
            return;
        }
        response.status = m_status;
        if (!m_body.empty())
            response.set_content(m_body, m_contentType);
    }

    std::mutex m_replyMutex;
    bool m_hanging = false;
    int m_status = 200;
    std::string m_body = R"({"status":"OK","message":"Recebido"})";
    std::string m_contentType = "application/json";
};
