#pragma once

#include <optional>
#include <string>

namespace webhook {

// What the reply body holds.
enum class Body {
    Envelope, // {"status":…,"message":…}, or the error envelope under --fail-status
    NoStatus, // a JSON object whose "status" and "message" are nested, not top-level
    Html,     // an HTML error page, as a web server in front of the ERP sends
    Large,    // the envelope with a message of several megabytes
};

struct Options {
    int port = 8089;
    std::string user = "erp";
    std::string password = "erp-demo";
    std::optional<int> failStatus;           // answer every call with this status
    std::optional<std::string> replyStatus;  // answer 200 with this text as "status"
    std::optional<std::string> replyMessage; // the envelope's "message"
    std::string charset = "utf-8";           // reply encoded in it and declared
    Body body = Body::Envelope;
    bool help = false;
};

// Parses the command line; the password may also come from
// WEBHOOK_RECEIVER_PASSWORD so it need not show in the process list.
// Throws std::invalid_argument with a message for the user.
Options parseOptions(int argc, char** argv);

const char* usage();

} // namespace webhook
