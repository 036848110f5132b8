/*
 * Turns the command line and one environment variable into the Options that configure the
 * receiver. parseOptions starts from the struct's defaults, lets the environment replace the
 * password, then walks the arguments in option and value pairs, handing numbers, body kinds and
 * the character set to small checking helpers. Anything unacceptable leaves as
 * std::invalid_argument whose text names the option, so a returned Options has passed every check
 * made here.
 */
#include "Options.h"

#include <iconv.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace webhook {

namespace {

// Both bounds are inclusive and the whole text must be a decimal number. from_chars skips no
// blanks and takes no plus sign; for "80a" it stops at the "a", so end falls short of the text's
// end and the value is refused. A number too large for int sets ec.
int toInt(std::string_view option, std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw std::invalid_argument(std::string(option) + " expects a number from " + std::to_string(low) + " to "
                                    + std::to_string(high) + ", got '" + std::string(text) + "'");
    return value;
}

Body toBody(std::string_view text)
{
    if (text == "envelope")
        return Body::Envelope;
    if (text == "no-status")
        return Body::NoStatus;
    if (text == "html")
        return Body::Html;
    if (text == "large")
        return Body::Large;
    throw std::invalid_argument("--body expects envelope, no-status, html or large, got '" + std::string(text) + "'");
}

// Opens the same conversion from UTF-8 that the replies use, only to see whether iconv knows the
// name, so a wrong one stops the program at startup instead of at the first reply.
void checkCharset(const std::string& charset)
{
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer.
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("--charset: unknown character set '" + charset + "'");
    iconv_close(converter);
}

} // namespace

const char* usage()
{
    return "usage: webhook-receiver [--port N] [--user NAME] [--password TEXT]\n"
           "                        [--fail-status N | --reply-status TEXT] [--reply-message TEXT]\n"
           "                        [--charset NAME] [--body envelope|no-status|html|large]\n"
           "\n"
           "Listens on 127.0.0.1 (default port 8089, 0 picks a free one), checks HTTP Basic\n"
           "credentials (default erp / erp-demo; WEBHOOK_RECEIVER_PASSWORD overrides the\n"
           "default password) and prints every request to stdout.\n"
           "  --fail-status N      answer status N (an error envelope by default)\n"
           "  --reply-status TEXT  answer 200 with {\"status\":TEXT,\"message\":\"Recebido\"}\n"
           "  --reply-message TEXT the envelope's message instead of \"Recebido\"\n"
           "  --charset NAME       encode the reply in NAME and declare it (default utf-8)\n"
           "  --body KIND          envelope (default); no-status: status and message only\n"
           "                       nested; html: an HTML error page; large: an envelope\n"
           "                       with a 5 MB message\n";
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    // Read before the arguments, so --password still overrides it.
    if (const char* password = std::getenv("WEBHOOK_RECEIVER_PASSWORD"))
        options.password = password;

    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Tested before the value check because help takes no value. Parsing goes on, so a bad
        // option after --help still throws.
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        // The name has not been looked up yet, so the message covers both an unknown last option
        // and a known one without its value.
        if (i + 1 >= argc)
            throw std::invalid_argument(std::string(option) + ": unknown option or missing value");
        // Takes the next argument whatever it looks like: "--user --port" sets the user to
        // "--port". A repeated option keeps its last value.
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
        else if (option == "--reply-message")
            options.replyMessage = std::string(value);
        else if (option == "--charset")
            options.charset = value;
        else if (option == "--body")
            options.body = toBody(value);
        else
            throw std::invalid_argument(std::string(option) + ": unknown option");
    }
    // Checked after the loop so that the order of the two options does not matter; --reply-status
    // implies a 200 answer.
    if (options.failStatus && options.replyStatus)
        throw std::invalid_argument("--fail-status and --reply-status exclude each other");
    checkCharset(options.charset);
    return options;
}

} // namespace webhook
