/*
 * Tests the cluster namer from samples and sharing policy to names, and the curl HTTP client
 * beneath it. Most tests run a loopback server with a canned reply, point the namer at it, and
 * then inspect both the result and the requests the server received. One test swaps in a client
 * that records requests, so the real endpoint can be checked without network traffic. Failures
 * come as three exception types: naming errors, JSON decoding errors and transport errors.
 */
#include <gtest/gtest.h>

#include "AI/AnthropicClusterNamer.h"
#include "AI/ClusterNamingError.h"
#include "AI/ClusterNamingPrompt.h"
#include "Platform/CurlHTTPClient.h"
#include "Support/LoopbackServer.h"

namespace tesselwick {
namespace {

using testing::CannedReply;
using testing::LoopbackServer;
using testing::ReceivedRequest;

const std::string kKey = "sk-test-0123456789";
// Requests and file names are allowed, snippets are held back.
const AISharingPolicy kNamesOnly{true, true, false};

// A messages reply whose text blocks are `texts`.
std::string replyWithTexts(const std::vector<std::string>& texts) {
    JSONValue::Array blocks;
    for (const auto& text : texts) blocks.push_back(JSONValue::object({{"type", "text"}, {"text", text}}));
    return JSONValue::object({{"id", "msg_1"}, {"content", blocks}}).encoded();
}

CannedReply canned(int status, std::string body) {
    CannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Uses the real curl client, so headers and body pass through actual HTTP. The endpoint must be
// overridden before the first call, or the request would go to the provider.
AnthropicClusterNamer namerFor(const LoopbackServer& server, std::string key = kKey) {
    AnthropicClusterNamer namer(std::move(key), "test-model", std::make_shared<CurlHTTPClient>());
    namer.overrideEndpointForTesting("http://127.0.0.1:" + std::to_string(server.port()) + "/v1/messages");
    return namer;
}

// A sample's position is the id that replies refer to: 0 is the trip, 1 is the tax form. The last
// list of each holds the snippets, which leave only if the policy permits.
const std::vector<ClusterSample> kSamples{{"trip jpg", {"IMG_1.jpg", "IMG_2.jpg"}, {"beach day"}},
                                          {"tax pdf", {"1040.pdf"}, {"form 1040"}}};

// The answer is split over two blocks, with one between them that has no text. Joined, they read:
// Here you go: {"groups":[{"id":1,"name":"Tax Forms","suggestion":null}]}. So the leading prose
// must be skipped, and a block counts by having text, whatever its type. Id 1 fills the second
// slot; the first sample, which the reply doesn't mention, stays empty.
TEST(AnthropicClusterNamerTest, SendsOnePostWithTheHeadersAndBodyAndJoinsTheTextBlocks) {
    const std::string reply = JSONValue::object({
        {"content", JSONValue::array({
                        JSONValue::object({{"type", "text"}, {"text", "Here you go: {\"groups\":[{\"id\":1,"}}),
                        JSONValue::object({{"type", "thinking"}}),
                        JSONValue::object({{"type", "other"}, {"text", "\"name\":\"Tax Forms\",\"suggestion\":null}]}"}}),
                    })},
    }).encoded();
    LoopbackServer server([&](const ReceivedRequest&) { return canned(200, reply); });

    const auto names = namerFor(server).name(kSamples, kNamesOnly);
    EXPECT_EQ(names, (ClusterSuggestions{std::nullopt, ClusterSuggestion{"Tax Forms", std::nullopt}}));

    const auto requests = server.requests();
    // Stops the test here if nothing arrived, since the next line indexes the list.
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), kKey);
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const JSONValue body = JSONValue::decode(request.body);
    // The pointer is dereferenced below, so a body that isn't an object has to end the test.
    ASSERT_NE(body.objectValue(), nullptr);
    // With the three keys checked below, this shows that no other top-level field is sent.
    EXPECT_EQ(body.objectValue()->size(), 3u);
    EXPECT_EQ(*body["model"], JSONValue("test-model"));
    EXPECT_EQ(*body["max_tokens"], JSONValue(1500));
    // No excerpt lines go out while the policy keeps snippets back.
    const JSONValue message = JSONValue::object(
        {{"role", "user"}, {"content", ClusterNamingPrompt::build(kSamples, {true, true, false})}});
    EXPECT_EQ(*body["messages"], JSONValue::array({message}));
    EXPECT_EQ(request.body.find("excerpt"), std::string::npos);
}

// The counterpart to the test above: with the third flag set, the excerpt line is in the body. An
// empty groups list is a valid answer and gives one empty slot per sample.
TEST(AnthropicClusterNamerTest, SnippetsGoOutWhenThePolicySendsThem) {
    LoopbackServer server([](const ReceivedRequest&) { return canned(200, replyWithTexts({R"({"groups":[]})"})); });
    EXPECT_EQ(namerFor(server).name(kSamples, {true, true, true}), (ClusterSuggestions{std::nullopt, std::nullopt}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].body.find("  excerpt: beach day"), std::string::npos);
}

TEST(AnthropicClusterNamerTest, AnEmptySampleListStillSendsOneRequest) {
    LoopbackServer server([](const ReceivedRequest&) { return canned(200, replyWithTexts({R"({"groups":[]})"})); });
    EXPECT_EQ(namerFor(server).name({}, kNamesOnly), ClusterSuggestions{});
    EXPECT_EQ(server.requests().size(), 1u);
}

// The first case has both a forbidding policy and an empty key and expects notAllowed, so the
// policy is checked before the key. Keys with control characters count as missing: a line break
// inside one could otherwise start a second header, as the x-injected case shows.
TEST(AnthropicClusterNamerTest, RefusalsBeforeSendingSendNothing) {
    struct Case {
        AISharingPolicy policy;
        std::string key;
        ClusterNamingError::Case expected;
    } cases[] = {
        {{true, false, true}, "", ClusterNamingError::Case::notAllowed},
        {{false, true, true}, kKey, ClusterNamingError::Case::notAllowed},
        {{true, true, false}, "", ClusterNamingError::Case::missingKey},
        {{true, true, false}, "sk-1\r\nx-injected: 1", ClusterNamingError::Case::missingKey},
        {{true, true, false}, std::string("sk-1\0tail", 9), ClusterNamingError::Case::missingKey},
        {{true, true, false}, "sk-1\t", ClusterNamingError::Case::missingKey},
    };
    // Shared by the whole table, so the final check that it received nothing covers each case at
    // once.
    LoopbackServer server([](const ReceivedRequest&) { return canned(200, replyWithTexts({"{}"})); });
    for (const auto& c : cases) {
        try {
            namerFor(server, c.key).name(kSamples, c.policy);
            // Reached only if the call returns without throwing.
            ADD_FAILURE() << c.key;
        } catch (const ClusterNamingError& error) {
            EXPECT_EQ(error.errorCase(), c.expected) << c.key;
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

// Port 1 on loopback is a target the test server doesn't serve, so following the redirect would
// not bring back the expected 302.
CannedReply redirect() {
    CannedReply reply = canned(302, "");
    reply.headers = {{"Location", "http://127.0.0.1:1/elsewhere"}};
    return reply;
}

// Sorts bad replies by how they fail. Any status tried here other than 200 is an http error that
// quotes at most 200 characters of the body. Under status 200, a body that isn't the expected JSON
// fails decoding. Text with no JSON object in it is an invalid response, whereas an object lacking
// "groups" fails decoding. The last body is one byte over 8 MiB and is an invalid response too.
TEST(AnthropicClusterNamerTest, RepliesThatAreNotNamesFailAsTheContractSays) {
    const std::string errorBody = R"({"type":"error","error":{"type":"authentication_error","message":")" +
                                  std::string(250, 'k') + R"("}})";
    enum class Outcome { http, invalidResponse, decoding };
    struct Case {
        CannedReply reply;
        Outcome outcome;
        std::string message;
    } cases[] = {
        {canned(401, errorBody), Outcome::http, "The AI provider returned 401. " + errorBody.substr(0, 200)},
        {redirect(), Outcome::http, "The AI provider returned 302. "},
        {canned(500, "oops\xFF"), Outcome::http, "The AI provider returned 500. oops\xEF\xBF\xBD"},
        {canned(200, "not json"), Outcome::decoding, ""},
        {canned(200, R"({"id":"msg"})"), Outcome::decoding, ""},
        {canned(200, R"({"content":[{"text":"no type"}]})"), Outcome::decoding, ""},
        {canned(200, replyWithTexts({"I can't help with that."})), Outcome::invalidResponse, ""},
        {canned(200, replyWithTexts({R"(Sure {"names":[]})"})), Outcome::decoding, ""},
        {canned(200, std::string(8 * 1024 * 1024 + 1, ' ')), Outcome::invalidResponse, ""},
    };
    for (const auto& c : cases) {
        // A fresh server per case makes the request count at the end start from zero. The handler
        // refers to c, which outlives the server.
        LoopbackServer server([&](const ReceivedRequest&) { return c.reply; });
        const auto namer = namerFor(server);
        // Cut to 40 characters because one of the bodies exceeds 8 MiB.
        const std::string label = std::to_string(c.reply.status) + " " + c.reply.body.substr(0, 40);
        switch (c.outcome) {
            // Decoding failures are a separate exception type with no error case to compare, so
            // they can't share the branch below.
            case Outcome::decoding:
                EXPECT_THROW(namer.name(kSamples, kNamesOnly), JSONDecodeError) << label;
                break;
            case Outcome::http:
            case Outcome::invalidResponse:
                try {
                    namer.name(kSamples, kNamesOnly);
                    ADD_FAILURE() << label;
                } catch (const ClusterNamingError& error) {
                    EXPECT_EQ(error.errorCase(), c.outcome == Outcome::http ? ClusterNamingError::Case::http
                                                                            : ClusterNamingError::Case::invalidResponse)
                        << label;
                    // An empty message in the table means the text isn't checked, not that it
                    // should be empty.
                    if (!c.message.empty()) {
                        EXPECT_EQ(std::string(error.what()), c.message);
                    }
                }
        }
        EXPECT_EQ(server.requests().size(), 1u) << label;  // a redirect is not followed
    }
}

// Connects to a port with no listener. The error text may reach logs or the screen, so it must not
// contain the key.
TEST(AnthropicClusterNamerTest, NoListenerIsATransportErrorThatNeverShowsTheKey) {
    AnthropicClusterNamer namer(kKey, "test-model", std::make_shared<CurlHTTPClient>());
    namer.overrideEndpointForTesting("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/v1/messages");
    try {
        namer.name(kSamples, kNamesOnly);
        ADD_FAILURE();
    } catch (const HTTPTransportError& error) {
        EXPECT_EQ(std::string(error.what()).find(kKey), std::string::npos);
    }
}

// Records the request instead of sending it.
class RecordingClient : public HTTPClient {
public:
    // Returns a fixed answer that names sample 0, so the namer completes as it would after a real
    // exchange and the stored request can be examined afterwards.
    Response post(const Request& request) override {
        requests.push_back(request);
        return {200, replyWithTexts({R"({"groups":[{"id":0,"name":"Beach Trip"}]})"}), false};
    }
    std::vector<Request> requests;
};

// Leaves the endpoint alone, which makes this the test that pins the built-in URL, default model,
// timeout and size limit. The 8 MiB limit is the one that the oversized reply above passes by a
// single byte.
TEST(AnthropicClusterNamerTest, GoesToTheProviderOverHTTPSWithASixtySecondTimeout) {
    auto client = std::make_shared<RecordingClient>();
    const AnthropicClusterNamer namer(kKey, std::string(AnthropicClusterNamer::defaultModel), client);
    EXPECT_EQ(namer.name(kSamples, kNamesOnly)[0], (ClusterSuggestion{"Beach Trip", std::nullopt}));
    ASSERT_EQ(client->requests.size(), 1u);
    EXPECT_EQ(client->requests[0].url, "https://api.anthropic.com/v1/messages");
    EXPECT_EQ(client->requests[0].timeout, std::chrono::seconds(60));
    EXPECT_EQ(client->requests[0].maxResponseBytes, 8u * 1024 * 1024);
    EXPECT_EQ(*JSONValue::decode(client->requests[0].body)["model"], JSONValue("claude-haiku-4-5-20251001"));
}

// The reply is held back 600 ms against a limit of 60 ms. The tenfold gap keeps the result steady
// on a slow machine.
TEST(CurlHTTPClientTest, ASlowServerTripsTheTimeout) {
    LoopbackServer server([](const ReceivedRequest&) {
        CannedReply reply = canned(200, "{}");
        reply.delay = std::chrono::milliseconds(600);
        return reply;
    });
    CurlHTTPClient client;
    HTTPClient::Request request{"http://127.0.0.1:" + std::to_string(server.port()) + "/", {}, "{}",
                                std::chrono::milliseconds(60)};
    EXPECT_THROW(client.post(request), HTTPTransportError);
}

TEST(CurlHTTPClientTest, RefusesHeaderLineBreaksAndPlainHTTPBeyondLoopback) {
    LoopbackServer server([](const ReceivedRequest&) { return canned(200, "{}"); });
    CurlHTTPClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_THROW(client.post({url, {{"x-api-key", "a\r\nb: c"}}, "{}"}), HTTPTransportError);
    // Must come before the valid post below, which does reach the server. It shows that the bad
    // header was refused before anything was sent.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(client.post({url, {{"x-api-key", "fine"}}, "{}"}).status, 200);

    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.anthropic.com/v1/messages", true},
        {"HTTPS://api.anthropic.com/v1/messages", true},
        {"http://127.0.0.1:8080/v1/messages", true},
        {"http://127.45.0.9/", true},
        {"http://localhost:9/", true},
        {"http://[::1]:9/", true},
        {"http://api.anthropic.com/v1/messages", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://10.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CurlHTTPClient::isAllowedURL(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace tesselwick
