#pragma once

#include "Options.h"

#include <mutex>
#include <ostream>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace webhook {

// Answers every path under "/" for every method: checks Basic credentials,
// prints the request to `out` (Authorization headers left out) and replies
// with the configured status and body, encoded in the configured character
// set, which the Content-Type declares. Handlers run on the server's worker
// threads; printing is serialised.
class Receiver {
public:
    Receiver(Options options, std::ostream& out);

    void install(httplib::Server& server);
    // One request, for a server that dispatches by itself.
    void handle(const httplib::Request& request, httplib::Response& response);

private:
    void print(const httplib::Request& request);
    bool authorised(const httplib::Request& request) const;

    Options m_options;
    std::string m_expectedCredentials; // base64 of "user:password"
    std::ostream& m_out;               // not owned
    std::mutex m_outMutex;
};

} // namespace webhook
