#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesselwick {

// One response. Every response closes its connection.
struct HTTPResponse {
    using Headers = std::vector<std::pair<std::string, std::string>>;

    int status = 200;
    Headers headers;  // written in order, names as spelled
    std::string body;

    // A plain-text response: "Content-Type" first, then the given headers.
    static HTTPResponse text(int status, std::string_view message, Headers headers = {});

    // The first header whose name matches without regard to letter case.
    std::optional<std::string> header(std::string_view name) const;

    // Status line, own headers, then Content-Length, Connection and
    // Cache-Control, a blank line and the body.
    std::string serialized() const&;
    // The same, the head put in front of the body in place when the body has
    // the room to spare, so that a large body is not copied.
    std::string serialized() &&;

    static std::string_view reason(int status);
    // "HTTP/1.1 100 Continue" and a blank line.
    static const std::string& continueLine();

    friend bool operator==(const HTTPResponse&, const HTTPResponse&) = default;
};

}  // namespace tesselwick
