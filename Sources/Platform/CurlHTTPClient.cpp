/*
 * Sends one blocking POST through libcurl and returns the status and body, or throws
 * `HTTPTransportError` when no usable answer came. The address and headers are checked before a
 * handle is made, so a refused request never touches the network. The body gathers in a `Sink`
 * with a size limit; passing it ends the transfer but still yields a response, marked as cut.
 */
#include "Platform/CurlHTTPClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tesselwick {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// `body` never grows past `limit`; `exceeded` lets `post` tell its own stop from a network
// failure.
struct Sink {
    std::string body;
    std::size_t limit = 0;
    bool exceeded = false;
};

size_t appendToSink(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<Sink*>(userData);
    const size_t length = size * count;
    // A piece that would pass the limit is dropped whole: with a limit of 10 and 8 bytes held, a
    // piece of 4 leaves the body at 8.
    if (sink->body.size() + length > sink->limit) {
        sink->exceeded = true;
        return 0;  // ends the transfer
    }
    sink->body.append(data, length);
    return length;
}

// libcurl allocates the text, so it is copied and then freed with `curl_free`. A part that is
// absent gives an empty string.
std::string urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The length 3 is needed: without it the set would end at its own null and that byte would go
// unnoticed.
bool holdsLineBreakOrNull(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

std::unique_ptr<curl_slist, ListDeleter> headerList(const HTTPClient::Request& request) {
    std::unique_ptr<curl_slist, ListDeleter> list;
    // Appending returns the head of the list, so ownership is released for the call and taken back
    // from its result.
    auto append = [&](const std::string& line) { list.reset(curl_slist_append(list.release(), line.c_str())); };
    for (const auto& [name, value] : request.headers) {
        if (holdsLineBreakOrNull(name) || holdsLineBreakOrNull(value)) {
            throw HTTPTransportError("A request header holds a line break, so the request wasn’t sent.");
        }
        append(name + ": " + value);
    }
    append("Expect:");  // no wait for "100 Continue"
    return list;
}

}  // namespace

CurlHTTPClient::CurlHTTPClient() {
    static std::once_flag initialized;
    // The global setup must come before any handle is used, and once serves all clients.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CurlHTTPClient::isAllowedURL(std::string_view url) {
    std::unique_ptr<CURLU, URLDeleter> parsed(curl_url());
    // No default scheme is allowed for, so an address without one, such as example.com/x, fails to
    // parse and is refused.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    return scheme == "https" || (scheme == "http" && isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST)));
}

HTTPClient::Response CurlHTTPClient::post(const Request& request) {
    if (!isAllowedURL(request.url)) {
        throw HTTPTransportError("Only HTTPS addresses are allowed, so the request wasn’t sent.");
    }
    // libcurl keeps only a pointer to this list, so it must outlive the transfer; the same holds
    // for the request body.
    const auto headers = headerList(request);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) throw HTTPTransportError("The HTTP client couldn’t start.");
    CURL* handle = easy.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Sink sink{{}, request.maxResponseBytes, false};
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    // With the size given, a body holding null bytes is sent whole instead of ending at the first.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // A redirect comes back as an ordinary 3xx response; following it could lead to an address
    // `isAllowedURL` never saw.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps loopback requests off a configured proxy, which would carry plain HTTP away from this
    // machine.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToSink);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Tested before `result`, because stopping in the callback makes libcurl report a write error.
    if (sink.exceeded) return Response{static_cast<int>(status), std::move(sink.body), true};
    // Only transport failures throw; a status such as 404 is returned as a response.
    if (result != CURLE_OK) throw HTTPTransportError(errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
    return Response{static_cast<int>(status), std::move(sink.body), false};
}

}  // namespace tesselwick
