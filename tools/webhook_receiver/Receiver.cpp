#include "Receiver.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace webhook {

namespace {

std::string base64(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16)
            | (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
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
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i % std::max<std::size_t>(b.size(), 1)]);
    return diff == 0;
}

// Credentials are never printed; the server's own peer-address entries were
// not sent by the client.
bool isPrinted(const std::string& name)
{
    std::string lower(name);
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
    json["errorCode"] = std::to_string(status);
    json["status"] = "Erro";
    json["message"] = message;
    return jsonText(json);
}

constexpr const char* kJson = "application/json; charset=utf-8";

} // namespace

Receiver::Receiver(Options options, std::ostream& out)
    : m_options(std::move(options))
    , m_expectedCredentials(base64(m_options.user + ":" + m_options.password))
    , m_out(out)
{
}

void Receiver::install(httplib::Server& server)
{
    const std::string anyPath = "/.*";
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    server.Put(anyPath, handler);
    server.Patch(anyPath, handler);
    server.Delete(anyPath, handler);
    server.Options(anyPath, handler);
}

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
    print(request);

    if (!authorised(request)) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"webhook-receiver\"");
        response.set_content(errorEnvelope(401, "Usuário ou senha inválidos."), kJson);
        return;
    }
    if (m_options.failStatus) {
        const int status = *m_options.failStatus;
        response.status = status;
        response.set_content(errorEnvelope(status, "Falha simulada pelo receptor (status " + std::to_string(status) + ")."), kJson);
        return;
    }
    nlohmann::ordered_json json;
    json["status"] = m_options.replyStatus.value_or("OK");
    json["message"] = "Recebido";
    response.status = 200;
    response.set_content(jsonText(json), kJson);
}

} // namespace webhook
