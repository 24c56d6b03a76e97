/*
 * Checks each HTTP request before the MCP server sees it, then turns the server's reply back into
 * an HTTP response. Both forms of respond() run refusal() first; a refused request is answered on
 * the spot, and one that passes hands its body and session id to MCPServer::handle, whose callback
 * picks the status and headers.
 */
#include "MCP/MCPEndpoint.h"

#include <array>
#include <charconv>

#include "MCP/HTTPText.h"

namespace tesselwick {
namespace {

constexpr std::array<std::string_view, 3> kLoopbackHosts = {"127.0.0.1", "localhost", "[::1]"};
constexpr std::string_view kBearerPrefix = "bearer ";

// Scheme, host, ":" and port, letters in any case. Compared in place, as every
// request passes here; no other character lowercases to a letter of these.
bool isLoopback(std::string_view value, std::string_view scheme, std::uint16_t port) {
    // A 16-bit port has at most five digits, so to_chars can't run out of room. It writes no
    // leading zeros, so a value ending in ":08080" doesn't match port 8080.
    char digits[8];
    std::string_view portText(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, port).ptr - digits));
    if (!HTTPText::hasASCIICaseInsensitivePrefix(value, scheme)) return false;
    value.remove_prefix(scheme.size());
    for (std::string_view host : kLoopbackHosts) {
        // The exact length rules out anything after the port and keeps value[host.size()] in
        // range: "localhost:8080" must be 9 + 1 + 4 = 14 bytes.
        if (value.size() == host.size() + 1 + portText.size() && HTTPText::hasASCIICaseInsensitivePrefix(value, host) &&
            value[host.size()] == ':' && value.substr(host.size() + 1) == portText) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MCPEndpoint::respond(const HTTPRequest& request, ResponseCompletion completion) const {
    // Checked before the copy below, so a refused request is never copied; the other form checks
    // once more.
    if (std::optional<HTTPResponse> refused = refusal(request)) {
        completion(std::move(*refused));
        return;
    }
    respond(std::make_shared<const HTTPRequest>(request), std::move(completion), {});
}

void MCPEndpoint::respond(std::shared_ptr<const HTTPRequest> request, ResponseCompletion completion,
                          MCPServer::ReplyRoom room) const {
    if (std::optional<HTTPResponse> refused = refusal(*request)) {
        completion(std::move(*refused));
        return;
    }
    const std::string* session = request->header("mcp-session-id");
    std::optional<std::string> sessionID = session ? std::optional<std::string>(*session) : std::nullopt;
    // Shares ownership of the whole request while pointing at its body, so the body is not copied
    // and the request lives as long as the server holds it.
    std::shared_ptr<const std::string> body(request, &request->body);
    // Drops this reference, so the request can go as soon as the server lets go of the body. The
    // session id was copied out above for that reason.
    request.reset();
    server->handle(std::move(body), sessionID, [completion = std::move(completion)](MCPServer::Reply reply) {
        // These two come first because such replies carry no body and would otherwise go out as
        // 202.
        if (reply.busy) return completion(busy());
        if (reply.tooLarge) return completion(HTTPResponse::text(413, HTTPResponse::reason(413)));
        // No body means there was nothing to answer, as for a lone notification. Moving the string
        // out leaves the optional engaged, so the test on the next line still holds.
        HTTPResponse response{reply.body ? 200 : 202, {}, reply.body ? std::move(*reply.body) : std::string()};
        if (reply.body) response.headers.emplace_back("Content-Type", "application/json");
        if (reply.sessionID) response.headers.emplace_back("Mcp-Session-Id", *reply.sessionID);
        completion(std::move(response));
    }, std::move(room));
}

HTTPResponse MCPEndpoint::busy() {
    return HTTPResponse::text(503, kBusyText, {{"Retry-After", "1"}});
}

// The checks in their order; the first that fails answers.
std::optional<HTTPResponse> MCPEndpoint::refusal(const HTTPRequest& request) const {
    // A missing Host is refused, while a missing Origin passes.
    if (!isLocalHost(request.header("host"))) return HTTPResponse::text(403, "Forbidden host");
    const std::string* origin = request.header("origin");
    if (origin && !isLocalOrigin(*origin)) return HTTPResponse::text(403, "Forbidden origin");
    if (request.path != "/mcp") return HTTPResponse::text(404, "Not found");
    if (!matches(request.header("authorization"), token)) {
        return HTTPResponse::text(
            401, "Missing or wrong Tesselwick token. Copy the setup again from Tesselwick Settings > AI Apps.",
            {{"WWW-Authenticate", "Bearer"}});
    }
    // Checked last, so a GET without the token gets 401 and only one with it learns 405.
    if (request.method != "POST") return HTTPResponse::text(405, "Method not allowed", {{"Allow", "POST"}});
    return std::nullopt;
}

bool MCPEndpoint::isLocalHost(const std::string* value) const { return value && isLoopback(*value, "", port); }

bool MCPEndpoint::isLocalOrigin(const std::string& value) const { return isLoopback(value, "http://", port); }

bool MCPEndpoint::matches(const std::string* bearer, std::string_view token) {
    // An empty token matches nothing, not even an empty bearer value.
    if (!bearer || token.empty() || !HTTPText::hasASCIICaseInsensitivePrefix(*bearer, kBearerPrefix)) return false;
    std::string_view presented = HTTPText::trimmingWhitespace(std::string_view(*bearer).substr(kBearerPrefix.size()));
    if (presented.size() != token.size()) return false;
    // No early exit: the time depends on the length only, never on where a
    // difference lies.
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        difference = difference | static_cast<unsigned char>(presented[i] ^ token[i]);
    }
    return difference == 0;
}

}  // namespace tesselwick
