/*
 * Drives an MCPEndpoint without a socket: a test hands it a finished HTTPRequest and takes the
 * HTTPResponse from a callback. Requests that fail the gate are answered in plain text with an
 * HTTP error, while admitted bodies go on to the MCPServer behind it and come back as JSON. The
 * fake provider records the tool calls that got through, so tests can also tell what ran. The
 * callback may fire before respond returns or later, when the tool answers.
 */
#include <gtest/gtest.h>

#include "FakeToolProvider.h"
#include "MCP/MCPEndpoint.h"

namespace tesselwick {
namespace {

using Headers = std::map<std::string, std::string>;

constexpr const char* kToken = "s3cret-Token";
constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
// Sent to the client word for word, so a change of wording in the endpoint has to be made here
// too.
const std::string kUnauthorized =
    "Missing or wrong Tesselwick token. Copy the setup again from Tesselwick Settings > AI Apps.";

class MCPEndpointTest : public ::testing::Test {
protected:
    // Takes the answer out of the callback, which writes to a local by reference. It therefore
    // suits requests answered before respond returns; a request that waits for its tool needs a
    // callback of its own, as in AnswersWhenTheToolAnswers. A missing answer fails the test but
    // goes on with an empty response.
    HTTPResponse respond(const HTTPRequest& request) {
        std::optional<HTTPResponse> response;
        endpoint.respond(request, [&](HTTPResponse r) { response = std::move(r); });
        EXPECT_TRUE(response.has_value());
        return response.value_or(HTTPResponse{});
    }

    // Declared ahead of the endpoint because members are initialized in order and the endpoint's
    // server takes this pointer.
    std::shared_ptr<testing::FakeToolProvider> provider = std::make_shared<testing::FakeToolProvider>();
    // The last argument is the port that Host and Origin have to name.
    MCPEndpoint endpoint{std::make_shared<MCPServer>(provider, "Tesselwick", "1", "Hi"), kToken, 47318};
};

// One request, less its body, and the whole response it has to get, headers included.
struct GateCase {
    const char* name;
    std::string method;
    std::string path;
    Headers headers;
    HTTPResponse expected;
};

// Headers that pass every check. Each gate case changes or drops one of them, so a refusal can be
// put down to that one change.
const Headers kGood = {{"host", "127.0.0.1:47318"}, {"authorization", std::string("Bearer ") + kToken}};

// Works on its own copy, so kGood stays as it is. A name already there has its value replaced, but
// names are compared exactly: "Host" would be added beside "host".
Headers with(Headers headers, const Headers& changes) {
    for (const auto& [name, value] : changes) headers[name] = value;
    return headers;
}

// Removing a name that is not there changes nothing, so a misspelt name would leave the request
// complete.
Headers without(Headers headers, const std::string& name) {
    headers.erase(name);
    return headers;
}

// The whole answer to kPing, with that request's id 1. Its keys are in alphabetical order, as the
// server writes them.
HTTPResponse pong() {
    return HTTPResponse{200, {{"Content-Type", "application/json"}}, R"({"id":1,"jsonrpc":"2.0","result":{}})"};
}

// Where a request has more than one fault, the answer shows which check came first. GET on /x with
// a foreign host gets 403, a wrong path with a wrong token 404, and GET without a token 401, not
// 405. So the host comes before path and method, the path before the token, and the token before
// the method.
TEST_F(MCPEndpointTest, GateChecksInOrder) {
    const HTTPResponse forbiddenHost = HTTPResponse::text(403, "Forbidden host");
    const HTTPResponse forbiddenOrigin = HTTPResponse::text(403, "Forbidden origin");
    const HTTPResponse notFound = HTTPResponse::text(404, "Not found");
    const HTTPResponse unauthorized = HTTPResponse::text(401, kUnauthorized, {{"WWW-Authenticate", "Bearer"}});
    const HTTPResponse notAllowed = HTTPResponse::text(405, "Method not allowed", {{"Allow", "POST"}});
    // Host and origin have to match as text apart from letter case, port included: 047318 is the
    // same number as 47318 and is still refused, and so is an origin with just a slash added. An
    // absent origin is accepted, as the first case shows, but the text "null" is not.
    const std::vector<GateCase> cases = {
        {"admitted", "POST", "/mcp", kGood, pong()},
        {"host in any case", "POST", "/mcp", with(kGood, {{"host", "LocalHost:47318"}}), pong()},
        {"IPv6 loopback host", "POST", "/mcp", with(kGood, {{"host", "[::1]:47318"}}), pong()},
        {"no host", "POST", "/mcp", without(kGood, "host"), forbiddenHost},
        {"host without a port", "POST", "/mcp", with(kGood, {{"host", "localhost"}}), forbiddenHost},
        {"host on another port", "POST", "/mcp", with(kGood, {{"host", "localhost:80"}}), forbiddenHost},
        {"port with a leading zero", "POST", "/mcp", with(kGood, {{"host", "localhost:047318"}}), forbiddenHost},
        {"foreign host", "POST", "/mcp", with(kGood, {{"host", "evil.example:47318"}}), forbiddenHost},
        {"host checked before everything", "GET", "/x", {{"host", "evil.example"}}, forbiddenHost},
        {"loopback origin", "POST", "/mcp", with(kGood, {{"origin", "http://localhost:47318"}}), pong()},
        {"origin in any case", "POST", "/mcp", with(kGood, {{"origin", "HTTP://[::1]:47318"}}), pong()},
        {"web site origin", "POST", "/mcp", with(kGood, {{"origin", "https://evil.example"}}), forbiddenOrigin},
        {"https loopback origin", "POST", "/mcp", with(kGood, {{"origin", "https://localhost:47318"}}), forbiddenOrigin},
        {"origin with a path", "POST", "/mcp", with(kGood, {{"origin", "http://localhost:47318/"}}), forbiddenOrigin},
        {"origin on another port", "POST", "/mcp", with(kGood, {{"origin", "http://127.0.0.1:8080"}}), forbiddenOrigin},
        {"null origin", "POST", "/mcp", with(kGood, {{"origin", "null"}}), forbiddenOrigin},
        {"wrong path before wrong token", "POST", "/other", with(kGood, {{"authorization", "Bearer nope"}}), notFound},
        {"path with a slash", "POST", "/mcp/", kGood, notFound},
        {"path in upper case", "POST", "/MCP", kGood, notFound},
        {"GET without a token", "GET", "/mcp", without(kGood, "authorization"), unauthorized},
        {"GET with the token", "GET", "/mcp", kGood, notAllowed},
        {"method in lower case", "post", "/mcp", kGood, notAllowed},
        {"wrong token", "POST", "/mcp", with(kGood, {{"authorization", "Bearer s3cret-Tokem"}}), unauthorized},
        {"token in another case", "POST", "/mcp", with(kGood, {{"authorization", "Bearer S3CRET-TOKEN"}}), unauthorized},
        {"basic scheme", "POST", "/mcp", with(kGood, {{"authorization", std::string("Basic ") + kToken}}), unauthorized},
    };
    for (const GateCase& c : cases) {
        // The body is a valid ping in every case, so getting pong() back means the request passed
        // the gate and reached the server.
        EXPECT_EQ(respond(HTTPRequest(c.method, c.path, c.headers, kPing)), c.expected) << c.name;
    }
}

TEST_F(MCPEndpointTest, BearerMatching) {
    const std::string token = kToken;
    // The scheme may be in any case but needs a space right after it; what follows is trimmed and
    // then has to equal the token exactly. "Bearer  s3cret-Token" leaves " s3cret-Token" after the
    // first space, which trims to a match, while a tab in place of that space fails. An empty
    // stored token matches nothing, or else a bare "Bearer " would be let in.
    const std::vector<std::tuple<const char*, std::optional<std::string>, std::string, bool>> cases = {
        {"exact", "Bearer " + token, token, true},
        {"scheme in lower case", "bearer " + token, token, true},
        {"scheme in upper case", "BEARER " + token, token, true},
        {"two spaces", "Bearer  " + token, token, true},
        {"trailing spaces", "Bearer " + token + " \t", token, true},
        {"no-break space trimmed", "Bearer \xC2\xA0" + token, token, true},
        {"tab after the scheme", "Bearer\t" + token, token, false},
        {"no header", std::nullopt, token, false},
        {"scheme only", "Bearer ", token, false},
        {"scheme without its space", "Bearer", token, false},
        {"one character short", "Bearer " + token.substr(1), token, false},
        {"one character long", "Bearer " + token + "x", token, false},
        {"first byte differs", "Bearer x" + token.substr(1), token, false},
        {"last byte differs", "Bearer " + token.substr(0, token.size() - 1) + "x", token, false},
        {"empty stored token", "Bearer ", "", false},
        {"empty stored token with spaces", "Bearer   ", "", false},
    };
    for (const auto& [name, header, stored, expected] : cases) {
        // A request without the header is passed as a null pointer, which is not the same as an
        // empty header.
        EXPECT_EQ(MCPEndpoint::matches(header ? &*header : nullptr, stored), expected) << name;
    }
}

TEST_F(MCPEndpointTest, NotificationGetsAcceptedWithNoBodyAndNoHeaders) {
    HTTPResponse response = respond(HTTPRequest("POST", "/mcp", kGood, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
    // With no body there is no Content-Type either; the length, 0, is added when the response is
    // serialized.
    EXPECT_EQ(response, (HTTPResponse{202, {}, ""}));
    EXPECT_EQ(response.serialized(),
              "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n");
}

TEST_F(MCPEndpointTest, InitializeSendsItsSessionOnceAndOnlyThen) {
    HTTPResponse opened = respond(HTTPRequest("POST", "/mcp", kGood, R"({"jsonrpc":"2.0","id":1,"method":"initialize"})"));
    EXPECT_EQ(opened.status, 200);
    ASSERT_EQ(opened.headers.size(), 2u);
    EXPECT_EQ(opened.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_EQ(opened.headers[1].first, "Mcp-Session-Id");
    std::string session = opened.headers[1].second;
    // The id sent in the header is the very key under which the server keeps the session.
    EXPECT_EQ(endpoint.server->sessions().count(session), 1u);

    HTTPResponse later = respond(HTTPRequest("POST", "/mcp", with(kGood, {{"Mcp-Session-Id", session}}), kPing));
    // Equality with pong() covers the header list, so it also shows that the session id is not
    // sent again.
    EXPECT_EQ(later, pong());
}

TEST_F(MCPEndpointTest, SessionHeaderReachesTheServer) {
    HTTPResponse opened = respond(HTTPRequest(
        "POST", "/mcp", kGood, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"Zed"}}})"));
    std::string session = opened.header("mcp-session-id").value_or("");
    // The answer is not looked at here; what matters is the client the provider saw. The call's
    // body names no client, so "Zed" can come from the session alone.
    respond(HTTPRequest("POST", "/mcp", with(kGood, {{"mcp-session-id", session}}),
                        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo"}})"));
    ASSERT_EQ(provider->calls().size(), 1u);
    EXPECT_EQ(provider->calls()[0].client.name, "Zed");
}

TEST_F(MCPEndpointTest, ProtocolFaultsAreAnsweredWithOK) {
    HTTPResponse response = respond(HTTPRequest("POST", "/mcp", kGood, "not json"));
    // The fault lies in the JSON-RPC message, not in the HTTP exchange, so it is told in the body
    // under status 200.
    EXPECT_EQ(response, (HTTPResponse{200,
                                      {{"Content-Type", "application/json"}},
                                      R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"}));
}

TEST_F(MCPEndpointTest, AnswerPastTheReplyLimitIsRefusedAsTooLarge) {
    // The ping's answer takes 36 bytes, well past 10.
    endpoint.server->limitReplies(10);
    EXPECT_EQ(respond(HTTPRequest("POST", "/mcp", kGood, kPing)), HTTPResponse::text(413, "Content Too Large"));
}

// Without room for its short answers a request is told busy, with a
// Retry-After, before any of it runs: sending it again is safe.
TEST_F(MCPEndpointTest, RequestWithoutRoomIsToldBusyBeforeAnythingRuns) {
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo"}})";
    for (const std::string& body : {call, "[" + call + "," + call + "]"}) {
        std::optional<HTTPResponse> response;
        // This callback turns down every ask for room except those marked anyway, so the first ask
        // ends the request. The batch is refused as a whole, with a plain 503 in place of a list
        // of answers.
        endpoint.respond(
            std::make_shared<const HTTPRequest>("POST", "/mcp", kGood, body), [&](HTTPResponse r) { response = std::move(r); },
            [](std::size_t, bool anyway) { return anyway ? MCPServer::Room::taken : MCPServer::Room::busy; });
        ASSERT_TRUE(response.has_value()) << body;
        EXPECT_EQ(*response,
                  HTTPResponse::text(503, "Tesselwick is busy. Try again in a moment.", {{"Retry-After", "1"}}))
            << body;
    }
    EXPECT_TRUE(provider->calls().empty());
}

TEST_F(MCPEndpointTest, AnswersWhenTheToolAnswers) {
    // Made with false, the provider keeps each call until answerCall releases it. The fixture's
    // own provider answers at once, so this test needs an endpoint of its own.
    auto waiting = std::make_shared<testing::FakeToolProvider>(false);
    MCPEndpoint gate{std::make_shared<MCPServer>(waiting, "Tesselwick", "1", "Hi"), kToken, 47318};
    std::optional<HTTPResponse> response;
    gate.respond(HTTPRequest("POST", "/mcp", kGood, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"fail"}})"),
                 [&](HTTPResponse r) { response = std::move(r); });
    EXPECT_FALSE(response.has_value());
    // The callback runs inside this call, so the response is there on the next line.
    waiting->answerCall(0);
    ASSERT_TRUE(response.has_value());
    // A tool that fails has still answered, so the status stays 200.
    EXPECT_EQ(response->status, 200);
}

}  // namespace
}  // namespace tesselwick
