/*
 * Answers HTTP requests with a reply chosen in advance, to exercise a client against good, failing
 * and odd answers. Each request runs through handle, which prints it, checks its credentials,
 * builds a UTF-8 body of the configured kind and converts it to the configured character set on
 * the way out. The helpers above the class build bodies and hold no state. Options and expected
 * credentials are fixed at construction and only read afterwards, so the mutex guards just the
 * output stream.
 */
#include "Receiver.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace webhook {

namespace {

// Standard Base64 with padding: three bytes form a 24-bit number that is cut into four 6-bit
// indexes. "erp" gives 25, 23, 9 and 48, hence "ZXJw"; "er" gives "ZXI=" and "e" gives "ZQ==".
std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of four: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would otherwise be
        // sign-extended and spoil the higher bits.
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16)
            | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits, and "=" stands in for
    // each character that would hold nothing but them.
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Compares without an early exit, so timing does not tell how much matched.
bool sameSecret(std::string_view a, std::string_view b)
{
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // The modulo keeps the index inside b when a is longer; the differing sizes have already made
    // diff nonzero, so wrapping cannot turn a mismatch into a match.
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i % std::max<std::size_t>(b.size(), 1)]);
    return diff == 0;
}

// Credentials are never printed; the server's own peer-address entries were
// not sent by the client.
bool isPrinted(const std::string& name)
{
    std::string lower(name);
    // Header names are case-insensitive, so they are lowered before the comparison; tolower needs
    // the unsigned char value.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower != "authorization" && lower != "proxy-authorization" && lower != "remote_addr"
        && lower != "remote_port" && lower != "local_addr" && lower != "local_port";
}

std::string jsonText(const nlohmann::ordered_json& json)
{
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Same shape as the module's own error envelope.
std::string errorEnvelope(int status, const std::string& message)
{
    nlohmann::ordered_json json;
    // The code is sent as a JSON string, "500" and not 500. ordered_json keeps the keys in the
    // order they are assigned.
    json["errorCode"] = std::to_string(status);
    json["status"] = "Erro";
    json["message"] = message;
    return jsonText(json);
}

// UTF-8 text in another character set; what it cannot hold becomes "?".
std::string encoded(const std::string& utf8, const std::string& charset)
{
    const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open(charset.c_str(), "UTF-8"), iconv_close);
    if (converter.get() == reinterpret_cast<iconv_t>(-1))
        throw std::invalid_argument("unknown character set " + charset);
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[4096];
    // Each pass starts with an empty buffer. E2BIG only means that the buffer filled up: iconv has
    // advanced in and inLeft, so the next pass carries on from there.
    while (inLeft > 0) {
        char* next = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(converter.get(), &in, &inLeft, &next, &outLeft);
        // Appended before the error check, because iconv may have converted text ahead of the
        // character it stopped at.
        out.append(buffer, next);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Not representable (or broken input): skip one whole character.
            out += '?';
            // Steps over the lead byte, then over continuation bytes (10xxxxxx). The euro sign, E2
            // 82 AC, becomes a single "?" in ISO-8859-1, not three. At least one byte is consumed,
            // so the outer loop ends.
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    // Stateful character sets close their last shift sequence here.
    char* next = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(converter.get(), nullptr, nullptr, &next, &outLeft);
    out.append(buffer, next);
    return out;
}

std::string envelope(const std::string& status, const std::string& message)
{
    nlohmann::ordered_json json;
    json["status"] = status;
    json["message"] = message;
    return jsonText(json);
}

// Status and message only inside another object: the words are there, the
// envelope is not.
std::string nestedEnvelope(const std::string& message)
{
    nlohmann::ordered_json json;
    json["resultado"]["status"] = "OK";
    json["resultado"]["message"] = message;
    return jsonText(json);
}

// Used only in the HTML page's title and heading. Codes not listed fall back to "Error", so 418
// reads "418 Error".
std::string reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Request Entity Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Temporarily Unavailable";
    case 504:
        return "Gateway Time-out";
    default:
        return "Error";
    }
}

// Shaped like the error page of a web server in front of the ERP.
std::string htmlPage(int status, const std::string& message)
{
    const std::string title = std::to_string(status) + " " + reason(status);
    std::string page = "<html>\r\n<head><title>" + title
        + "</title>\r\n"
          "<style>body { font-family: sans-serif; }</style></head>\r\n<body>\r\n"
          "<center><h1>"
        + title + "</h1></center>\r\n";
    if (!message.empty())
        page += "<p>" + message + "</p>\r\n";
    return page + "<hr><center>webhook-receiver</center>\r\n</body>\r\n</html>\r\n";
}

std::string largeMessage()
{
    const std::string line = "Linha de diagnóstico do receptor; ";
    std::string text;
    // The last append may pass 5 MiB by less than one line, so one extra line of room avoids a
    // reallocation.
    text.reserve(5 * 1024 * 1024 + line.size());
    while (text.size() < 5 * 1024 * 1024)
        text += line;
    return text;
}

} // namespace

// The credentials are built from m_options because the parameter has been moved from by then; this
// relies on m_options being declared before m_expectedCredentials.
Receiver::Receiver(Options options, std::ostream& out)
    : m_options(std::move(options))
    , m_expectedCredentials(base64(m_options.user + ":" + m_options.password))
    , m_out(out)
{
}

// The handlers capture this, so the Receiver must stay alive and in place for as long as the
// server dispatches requests.
void Receiver::install(httplib::Server& server)
{
    const std::string anyPath = "/.*";
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    server.Put(anyPath, handler);
    server.Patch(anyPath, handler);
    server.Delete(anyPath, handler);
    server.Options(anyPath, handler);
}

// Compares the encoded text itself and decodes nothing. A missing header yields an empty string
// and fails the length test, which also keeps the loop's indexing in range. The scheme name
// matches in any letter case; what follows its single space must match exactly.
bool Receiver::authorised(const httplib::Request& request) const
{
    const std::string value = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "basic ";
    if (value.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i])
            return false;
    }
    return sameSecret(std::string_view(value).substr(scheme.size()), m_expectedCredentials);
}

void Receiver::print(const httplib::Request& request)
{
    // Held for the whole request, so the lines of two requests on different worker threads do not
    // mix.
    const std::lock_guard lock(m_outMutex);
    m_out << "--- " << request.method << ' ' << request.target << " from " << request.remote_addr << '\n';
    for (const auto& [name, value] : request.headers) {
        if (isPrinted(name))
            m_out << name << ": " << value << '\n';
    }
    m_out << '\n' << request.body << '\n' << std::flush;
}

void Receiver::handle(const httplib::Request& request, httplib::Response& response)
{
    // Comes before the credentials check, so refused requests are printed too.
    print(request);

    // A refusal ignores the configured status, body kind and message; only the character set still
    // applies.
    if (!authorised(request)) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"webhook-receiver\"");
        response.set_content(encoded(errorEnvelope(401, "Usuário ou senha inválidos."), m_options.charset),
                             "application/json; charset=" + m_options.charset);
        return;
    }
    const int status = m_options.failStatus.value_or(200);
    // A --reply-message wins; otherwise the text depends on whether a failure is simulated. Not
    // every body kind below uses it.
    const std::string message = m_options.replyMessage.value_or(
        m_options.failStatus ? "Falha simulada pelo receptor (status " + std::to_string(status) + ")." : "Recebido");
    std::string body;
    std::string type = "application/json";
    switch (m_options.body) {
    case Body::Envelope:
        body = m_options.failStatus ? errorEnvelope(status, message)
                                    : envelope(m_options.replyStatus.value_or("OK"), message);
        break;
    case Body::NoStatus:
        // The nested status stays "OK" even under --fail-status or --reply-status; the HTTP status
        // still follows the former.
        body = nestedEnvelope(message);
        break;
    case Body::Html:
        // Passes an empty text instead of the default message, so the page has a paragraph only
        // when --reply-message is given.
        body = htmlPage(status, m_options.replyMessage.value_or(""));
        type = "text/html";
        break;
    case Body::Large:
        // The long text takes the place of the message, so --reply-message has no effect here.
        body = m_options.failStatus ? errorEnvelope(status, largeMessage())
                                    : envelope(m_options.replyStatus.value_or("OK"), largeMessage());
        break;
    }
    response.status = status;
    // Conversion comes last, on the finished body, and the header names the same character set, so
    // the declaration matches the bytes sent.
    response.set_content(encoded(body, m_options.charset), type + "; charset=" + m_options.charset);
}

} // namespace webhook
