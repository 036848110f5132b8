#pragma once

#include "LocalServer.h"
#include "Options.h"
#include "Receiver.h"

#include <sstream>
#include <string>
#include <string_view>

// The project's webhook receiver, answering on 127.0.0.1 in the test process
// as its options tell it. What it prints is kept, not shown.
class ReceiverServer {
public:
    explicit ReceiverServer(webhook::Options options)
        : m_receiver(std::move(options), m_printed)
        , m_server([this](const httplib::Request& rq, httplib::Response& rs) { m_receiver.handle(rq, rs); })
    {
    }

    std::string url(std::string_view path = {}) const { return m_server.url(path); }
    std::vector<ReceivedRequest> received() const { return m_server.received(); }

private:
    std::ostringstream m_printed;
    webhook::Receiver m_receiver;
    LocalServer m_server; // last: stops before the receiver goes
};
