#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tesselwick {

// The request never got an answer: no connection, a time-out, a refused address.
// The message is the transport's own and never holds a header value.
class HTTPTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends one HTTP POST and waits for its answer. Blocks: call it off the main loop.
class HTTPClient {
public:
    struct Request {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::chrono::milliseconds timeout{60'000};
        // Bodies longer than this are not read; the response then says so.
        std::size_t maxResponseBytes = 8 * 1024 * 1024;
    };

    struct Response {
        int status = 0;  // 0 when the reply was not an HTTP response
        std::string body;
        bool exceededLimit = false;  // the body was longer than maxResponseBytes and is cut
    };

    virtual ~HTTPClient() = default;
    // Throws HTTPTransportError when no response arrives. Redirects are answers, not followed.
    virtual Response post(const Request& request) = 0;
};

}  // namespace tesselwick
