/*
 * Carries out one HTTP request at a time on a libcurl handle that lives as long as the client.
 * send() builds the header list, prepare() sets the options from the request and the client's
 * settings, and curl then feeds the reply to a Transfer through two callbacks. The handle is reset
 * after each request, so whatever a request needs has to be set again in prepare(). A failed
 * transfer goes to fail(), which masks the passwords it has collected before it throws.
 */
#include "http/Client.h"

#include "http/TransportError.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace http {

namespace {

// Loopback calls must never be caught by an http_proxy of the environment.
constexpr const char* kNoProxy = "127.0.0.1,localhost,::1";

void initCurlOnce()
{
    // Never cleaned up: the library may be unloaded while other code in the
    // process still uses libcurl.
    static std::once_flag once;
    // If the initialisation throws, call_once() leaves the flag unset, so the next client tries
    // again.
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK)
            throw TransportError(rc, TransportError::Kind::Other,
                                 std::string("libcurl initialisation failed: ") + curl_easy_strerror(rc));
    });
}

struct EasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// Has to be declared after the data curl points to: locals are destroyed in reverse order, so in
// send() the reset runs before the Transfer and the header list are freed.
struct ResetOnExit {
    CURL* handle; // not owned
    ~ResetOnExit() { curl_easy_reset(handle); }
};

struct SlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Seconds from the environment; the default when unset or not a positive number.
std::chrono::milliseconds secondsFromEnv(const char* name, std::chrono::milliseconds fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    const std::string_view sv(text);
    double seconds = 0;
    const auto [end, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), seconds);
    // The whole text must be a positive number: "1.5" gives 1500 ms, while "15s", "inf" and "-1"
    // give the fallback.
    if (ec != std::errc() || end != sv.data() + sv.size() || !std::isfinite(seconds) || seconds <= 0)
        return fallback;
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
}

std::string envOrEmpty(const char* name)
{
    const char* text = std::getenv(name);
    return text ? std::string(text) : std::string();
}

void replaceAll(std::string& text, const std::string& what, std::string_view with)
{
    // An empty search text matches at every position, so the loop below would never end. It also
    // resumes after the inserted text, so replacing "*" with "***" does not match its own output.
    if (what.empty())
        return;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
}

std::string urlPart(CURLU* url, CURLUPart part, unsigned flags)
{
    char* out = nullptr;
    // curl allocates the string, so it is copied and then released with curl_free(). A part the
    // URL does not have yields an empty string.
    if (curl_url_get(url, part, &out, flags) != CURLUE_OK || out == nullptr)
        return {};
    std::string result(out);
    curl_free(out);
    return result;
}

// The address by text alone, for one curl cannot parse: query, fragment and
// anything before an "@" of the authority go.
std::string addressByText(std::string url)
{
    url.erase(std::min(url.find_first_of("?#"), url.size()));
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(url.find('/', start), url.size());
    // The last "@" before the path counts, so one inside the password is removed too: "u:p@h/a?q"
    // becomes "h/a".
    const std::size_t at = url.rfind('@', end);
    if (at != std::string::npos && at >= start)
        url.erase(start, at + 1 - start);
    return url;
}

// The address for messages: no user, password, query or fragment.
// Also collects the URL's own password so it can be scrubbed.
std::string addressForMessage(const std::string& url, std::vector<std::string>& secrets)
{
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return addressByText(url);
    // Both spellings are collected, such as p%40s and p@s, since a message could contain either. A
    // URL without a password adds empty strings, which replaceAll() ignores.
    secrets.push_back(urlPart(handle.get(), CURLUPART_PASSWORD, 0));
    secrets.push_back(urlPart(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE));
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT})
        curl_url_set(handle.get(), part, nullptr, 0);
    const std::string address = urlPart(handle.get(), CURLUPART_URL, 0);
    return address.empty() ? addressByText(url) : address;
}

bool hasLineBreak(std::string_view text)
{
    // The explicit length brings the NUL into the set. A NUL would end the line early when it is
    // passed to curl as a C string.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void checkHeader(const Header& header)
{
    // A colon or blank in the name would shift the point where the receiver splits name from
    // value. The exception quotes the name but not the value.
    if (header.name.empty() || hasLineBreak(header.name) || hasLineBreak(header.value)
        || header.name.find_first_of(": \t") != std::string::npos)
        throw std::invalid_argument("invalid HTTP header name or value: " + header.name);
}

bool hasHeader(const Headers& headers, std::string_view name)
{
    return findHeader(headers, name).has_value();
}

// Collects the body and the headers of the final reply.
struct Transfer {
    std::string body;
    Headers headers;

    // Returning fewer bytes than were offered makes curl stop with a write error, which fail()
    // then reports. The exception is caught here because it must not travel through curl's C code.
    static size_t onBody(char* data, size_t size, size_t count, void* self) noexcept
    {
        try {
            static_cast<Transfer*>(self)->body.append(data, size * count);
            return size * count;
        } catch (const std::bad_alloc&) {
            return 0; // aborts the transfer
        }
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) noexcept
    {
        try {
            static_cast<Transfer*>(self)->addHeaderLine(std::string_view(data, size * count));
            return size * count;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    void addHeaderLine(std::string_view line)
    {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty())
            return;
        if (line.starts_with("HTTP/")) {
            // A new status line: interim (100) or proxy replies are dropped.
            headers.clear();
            return;
        }
        // A line that starts with a blank continues the previous value and is joined to it by one
        // space: "a" followed by "  b" gives "a b". With no header before it, it is dropped.
        if (line.front() == ' ' || line.front() == '\t') {
            if (!headers.empty())
                headers.back().value.append(" ").append(trim(line));
            return;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        // Only the first colon splits the line, so "Host: a:80" keeps "a:80" as its value.
        headers.push_back({std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1)))});
    }

    static std::string_view trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }
};

} // namespace

struct Client::Impl {
    EasyHandle handle;
    std::chrono::milliseconds connectTimeout = secondsFromEnv("INV_HTTP_CONNECT_TIMEOUT", defaultConnectTimeout);
    std::chrono::milliseconds timeout = secondsFromEnv("INV_HTTP_TIMEOUT", defaultTimeout);
    std::string caBundle = envOrEmpty("INV_HTTP_CA_BUNDLE");
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // curl_easy_setopt() is variadic, so T has to be the very type the option expects; hence the
    // casts to long and curl_off_t in prepare().
    template <typename T> void set(CURLoption option, T value)
    {
        const CURLcode rc = curl_easy_setopt(handle.get(), option, value);
        if (rc != CURLE_OK)
            throw TransportError(rc, TransportError::Kind::Other,
                                 std::string("HTTP request could not be set up: ") + curl_easy_strerror(rc));
    }

    void prepare(const Request& request, Transfer& transfer, curl_slist* headers);
    [[noreturn]] void fail(CURLcode rc, const Request& request) const;
};

// The global initialisation has to come before curl_easy_init(). Creating the Impl reads the
// environment, so later changes to the variables do not reach this client. If a step throws,
// m_impl frees whatever was created.
Client::Client()
{
    initCurlOnce();
    m_impl = std::make_unique<Impl>();
    m_impl->handle.reset(curl_easy_init());
    if (!m_impl->handle)
        throw TransportError(CURLE_FAILED_INIT, TransportError::Kind::Other, "libcurl could not create a handle");
    // Cookie engine on for the handle's life, nothing read from disk. Not
    // through CURLOPT_COOKIEFILE: a reset drops its file list unfreed.
    m_impl->set(CURLOPT_COOKIELIST, "");
}

// Defined here because destroying or replacing the Impl needs its complete type, which the header
// only declares.
Client::~Client() = default;
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

std::chrono::milliseconds Client::connectTimeout() const
{
    return m_impl->connectTimeout;
}
// prepare() reads the value at each send(), so a change applies from the next request that does
// not bring its own.
void Client::setConnectTimeout(std::chrono::milliseconds timeout)
{
    m_impl->connectTimeout = timeout;
}
std::chrono::milliseconds Client::timeout() const
{
    return m_impl->timeout;
}
void Client::setTimeout(std::chrono::milliseconds timeout)
{
    m_impl->timeout = timeout;
}
const std::string& Client::caBundle() const
{
    return m_impl->caBundle;
}
void Client::setCaBundle(std::string path)
{
    m_impl->caBundle = std::move(path);
}

void Client::Impl::prepare(const Request& request, Transfer& transfer, curl_slist* headers)
{
    // fail() prefers this buffer whenever it is not empty, so text left by an earlier request has
    // to go.
    errorBuffer[0] = '\0';
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOPROXY, kNoProxy);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty path leaves the option at libcurl's default. A bundle used earlier does not linger,
    // because the reset after each request removes it.
    if (!caBundle.empty())
        set(CURLOPT_CAINFO, caBundle.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.value_or(connectTimeout).count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.value_or(timeout).count()));
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, &transfer);

    const bool sendsBody = request.method == Method::Post || request.method == Method::Put
        || request.method == Method::Patch || !request.body.empty();
    // CURLOPT_CUSTOMREQUEST replaces only the method word; with a body, CURLOPT_POSTFIELDS makes
    // curl send a POST under that name. data() is NUL-terminated here because methodName() returns
    // views of whole literals.
    if (request.method == Method::Post)
        set(CURLOPT_POST, 1L);
    else
        set(CURLOPT_CUSTOMREQUEST, methodName(request.method).data());
    // The explicit size allows NUL bytes in the body as well as an empty one. curl keeps the
    // pointer without copying, so the request has to stay alive until the transfer is over.
    if (sendsBody) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, request.body.data());
    }

    set(CURLOPT_HTTPHEADER, headers);

    if (request.basicAuth) {
        set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)); // sent up front, no challenge needed
        set(CURLOPT_USERNAME, request.basicAuth->user.c_str());
        set(CURLOPT_PASSWORD, request.basicAuth->password.c_str());
    }
}

void Client::Impl::fail(CURLcode rc, const Request& request) const
{
    std::vector<std::string> secrets;
    if (request.basicAuth)
        secrets.push_back(request.basicAuth->password);
    // Adds the URL's own password to the list, so it has to run before the loop that masks them.
    std::string address = addressForMessage(request.url, secrets);

    // curl's own buffer is the more precise text when it has one.
    std::string message = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(rc);
    message.append(" (").append(methodName(request.method)).append(" ").append(address).append(")");
    for (const std::string& secret : secrets) {
        replaceAll(message, secret, "***");
        replaceAll(address, secret, "***");
    }
    throw TransportError(rc, TransportError::kindOf(rc), message, address);
}

Response Client::send(const Request& request)
{
    Slist headers;
    auto append = [&headers](const std::string& line) {
        // When this fails, the old list is unchanged and still owned by headers, which frees it as
        // the exception leaves. On success the head may be the same node, so reset() alone would
        // free the list just extended.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr)
            throw std::bad_alloc();
        (void)headers.release(); // now owned by `grown`
        headers.reset(grown);
    };
    for (const Header& header : request.headers) {
        checkHeader(header);
        // "Name;" is curl's way to send a header with an empty value.
        append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    // curl would add a form content type and a 100-continue wait otherwise.
    if (!hasHeader(request.headers, "Content-Type"))
        append("Content-Type:");
    if (!hasHeader(request.headers, "Expect"))
        append("Expect:");

    Transfer transfer;
    // Options of this request must not leak into the next one, and the handle
    // must not keep pointers into this call's data: reset on every way out.
    // Cookies, the cookie engine and live connections survive the reset.
    const ResetOnExit reset{m_impl->handle.get()};
    m_impl->prepare(request, transfer, headers.get());
    const CURLcode rc = curl_easy_perform(m_impl->handle.get());
    long status = 0;
    curl_easy_getinfo(m_impl->handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // A transfer that breaks off after the status line also ends here, so a partial body is never
    // returned as a reply.
    if (rc != CURLE_OK)
        m_impl->fail(rc, request);
    return Response{static_cast<int>(status), std::move(transfer.body), std::move(transfer.headers)};
}

} // namespace http
