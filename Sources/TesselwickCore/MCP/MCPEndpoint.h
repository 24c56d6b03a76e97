#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MCP/HTTPRequest.h"
#include "MCP/HTTPResponse.h"
#include "MCP/MCPServer.h"

namespace tesselwick {

// The gate between a parsed request and the MCP server: only loopback hosts
// and origins at the port, the path "/mcp", the bearer token and POST pass.
// One is made per accepted connection, from the current token and port.
struct MCPEndpoint {
    using ResponseCompletion = std::function<void(HTTPResponse)>;

    std::shared_ptr<MCPServer> server;
    std::string token;
    std::uint16_t port = 0;

    // Answers through the completion, once: at once for a refusal, else when
    // the server's reply is ready (on the thread that readied it).
    void respond(const HTTPRequest& request, ResponseCompletion completion) const;
    // The same for a request kept until its reply is made, the reply's growth
    // asked of `room` (MCPServer::handle).
    void respond(std::shared_ptr<const HTTPRequest> request, ResponseCompletion completion,
                 MCPServer::ReplyRoom room) const;

    // "503 Service Unavailable" with a Retry-After and a body a client shows
    // as it stands: the request was not run, so sending it again is safe.
    static HTTPResponse busy();
    static constexpr std::string_view kBusyText = "Tesselwick is busy. Try again in a moment.";

    // Whether an Authorization value carries "Bearer " and the token. The bytes
    // are compared in constant time for tokens of equal length.
    static bool matches(const std::string* bearer, std::string_view token);

private:
    std::optional<HTTPResponse> refusal(const HTTPRequest& request) const;
    bool isLocalHost(const std::string* value) const;
    bool isLocalOrigin(const std::string& value) const;
};

}  // namespace tesselwick
