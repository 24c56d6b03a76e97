/*
 * Builds HTTP/1.1 responses and turns them into the bytes to send. Both forms of serialized()
 * estimate the head with headSize() and write it with appendHead(), so their output is the same;
 * they differ only in whether the body's own buffer is reused. Content-Length is taken from the
 * body at that point and needs no header from the caller.
 */
#include "MCP/HTTPResponse.h"

#include <utility>

#include "Foundation/TextOrder.h"

namespace tesselwick {

HTTPResponse HTTPResponse::text(int status, std::string_view message, Headers headers) {
    HTTPResponse response{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::string(message)};
    // A Content-Type among the given headers lands second, so header() still finds the plain-text
    // one.
    for (auto& header : headers) response.headers.push_back(std::move(header));
    return response;
}

std::optional<std::string> HTTPResponse::header(std::string_view name) const {
    std::string wanted = lowercased(name);
    for (const auto& [headerName, value] : headers) {
        if (lowercased(headerName) == wanted) return value;
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view kClosing = "Connection: close\r\nCache-Control: no-store\r\n\r\n";

std::size_t headSize(const HTTPResponse::Headers& headers) {
    // For status 200 the status line takes 17 bytes and Content-Length 18 plus its digits, within
    // the 64. A low estimate costs a reallocation, not a wrong response.
    std::size_t size = 64 + kClosing.size();
    for (const auto& [name, value] : headers) size += name.size() + value.size() + 4;
    return size;
}

void appendHead(std::string& out, int status, const HTTPResponse::Headers& headers, std::size_t bodySize) {
    out.append("HTTP/1.1 ").append(std::to_string(status)).append(" ").append(HTTPResponse::reason(status)).append("\r\n");
    for (const auto& [name, value] : headers) out.append(name).append(": ").append(value).append("\r\n");
    out.append("Content-Length: ").append(std::to_string(bodySize)).append("\r\n");
    out.append(kClosing);
}

}  // namespace

std::string HTTPResponse::serialized() const& {
    std::string out;
    out.reserve(headSize(headers) + body.size());
    appendHead(out, status, headers, body.size());
    out.append(body);
    return out;
}

std::string HTTPResponse::serialized() && {
    const std::size_t size = headSize(headers);
    // A body of 1000 bytes with capacity 1200 has 200 to spare: a 150-byte estimate goes in place,
    // a 250-byte one takes the copying form.
    if (body.capacity() - body.size() < size) return std::as_const(*this).serialized();
    std::string head;
    head.reserve(size);
    // The length is read before the insert; afterwards it would count the head too.
    appendHead(head, status, headers, body.size());
    body.insert(0, head);
    return std::move(body);
}

std::string_view HTTPResponse::reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 202: return "Accepted";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Content Too Large";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

const std::string& HTTPResponse::continueLine() {
    static const std::string line = "HTTP/1.1 100 Continue\r\n\r\n";
    return line;
}

}  // namespace tesselwick
