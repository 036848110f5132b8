#pragma once

#include <optional>
#include <string>

namespace webhook {

struct Options {
    int port = 8089;
    std::string user = "erp";
    std::string password = "erp-demo";
    std::optional<int> failStatus;          // answer every call with this status and an error envelope
    std::optional<std::string> replyStatus; // answer 200 with this text as "status"
    bool help = false;
};

// Parses the command line; the password may also come from
// WEBHOOK_RECEIVER_PASSWORD so it need not show in the process list.
// Throws std::invalid_argument with a message for the user.
Options parseOptions(int argc, char** argv);

const char* usage();

} // namespace webhook
