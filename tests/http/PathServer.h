#pragma once

#include "LocalServer.h"

// The HTTP client tests' peer, answering by path:
//   /status/<n>   status n, body "reply <n>", header X-Reply: <n>
//   /set-cookie   200 with Set-Cookie: session=abc123; Path=/
//   /block        never answers until the server is destroyed
//   anything else 200, body "ok"
class PathServer : public LocalServer {
public:
    PathServer()
        : LocalServer([this](const auto& rq, auto& rs) { answer(rq, rs); })
    {
    }
    PathServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : LocalServer([this](const auto& rq, auto& rs) { answer(rq, rs); }, std::move(server), std::move(scheme))
    {
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response)
    {
        const std::string& path = request.path;
        if (path.starts_with("/status/")) {
            const std::string code = path.substr(8);
            response.status = std::stoi(code);
            response.set_header("X-Reply", code);
            response.set_content("reply " + code, "text/plain");
        } else if (path == "/set-cookie") {
            response.set_header("Set-Cookie", "session=abc123; Path=/");
            response.set_content("set", "text/plain");
        } else if (path == "/block") {
            waitForShutdown();
            response.set_content("late", "text/plain");
        } else {
            response.set_content("ok", "text/plain");
        }
    }
};
