#include "Options.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace webhook {

namespace {

int toInt(std::string_view option, std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw std::invalid_argument(std::string(option) + " expects a number from " + std::to_string(low)
                                    + " to " + std::to_string(high) + ", got '" + std::string(text) + "'");
    return value;
}

} // namespace

const char* usage()
{
    return "usage: webhook-receiver [--port N] [--user NAME] [--password TEXT]\n"
           "                        [--fail-status N | --reply-status TEXT]\n"
           "\n"
           "Listens on 127.0.0.1 (default port 8089, 0 picks a free one), checks HTTP Basic\n"
           "credentials (default erp / erp-demo; WEBHOOK_RECEIVER_PASSWORD overrides the\n"
           "default password) and prints every request to stdout.\n"
           "  --fail-status N      answer status N with an error envelope\n"
           "  --reply-status TEXT  answer 200 with {\"status\":TEXT,\"message\":\"Recebido\"}\n";
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    if (const char* password = std::getenv("WEBHOOK_RECEIVER_PASSWORD"))
        options.password = password;

    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (i + 1 >= argc)
            throw std::invalid_argument(std::string(option) + ": unknown option or missing value");
        const std::string_view value = argv[++i];
        if (option == "--port")
            options.port = toInt(option, value, 0, 65535);
        else if (option == "--user")
            options.user = value;
        else if (option == "--password")
            options.password = value;
        else if (option == "--fail-status")
            options.failStatus = toInt(option, value, 300, 599);
        else if (option == "--reply-status")
            options.replyStatus = std::string(value);
        else
            throw std::invalid_argument(std::string(option) + ": unknown option");
    }
    if (options.failStatus && options.replyStatus)
        throw std::invalid_argument("--fail-status and --reply-status exclude each other");
    return options;
}

} // namespace webhook
