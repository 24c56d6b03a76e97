/*
 * Feeds request bodies to an MCPServer and checks the Reply it gives back, with a fake tool
 * provider standing behind it. The server answers through a callback, either before handle returns
 * or once the provider has answered; the first fixture expects the former, and the second swaps in
 * a provider that holds its calls until told. Most answers are compared as exact text, so key
 * order and the form of numbers count. Sessions and recorded calls pile up within a test, which is
 * why several tests compare against a count taken just before.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FakeToolProvider.h"
#include "Foundation/UUID.h"
#include "MCP/MCPServer.h"
#include "MCP/MCPToolCatalog.h"

namespace tesselwick {
namespace {

using testing::FakeToolProvider;

class MCPServerTest : public ::testing::Test {
protected:
    // Each new session appends its client to connected through the captured this, so a server made
    // here must not open sessions once the fixture is gone.
    std::shared_ptr<MCPServer> makeServer(std::shared_ptr<FakeToolProvider> toolProvider) {
        return std::make_shared<MCPServer>(toolProvider, "Tesselwick", "1.2", "Use the board tools.",
                                           [this](const MCPClient& client) { connected.push_back(client); });
    }

    // Handles a body whose reply must come back at once.
    MCPServer::Reply handle(const std::string& body, const std::optional<std::string>& sessionID = std::nullopt) {
        // The callback writes here by reference, so it must not run after this function has
        // returned. Tests in which the provider answers later call the server directly with a
        // callback that outlives the wait.
        std::optional<MCPServer::Reply> reply;
        server->handle(body, sessionID, [&](MCPServer::Reply r) { reply = std::move(r); });
        EXPECT_TRUE(reply.has_value()) << body;
        return reply.value_or(MCPServer::Reply{});
    }

    // Opens a session and returns its id, or an empty string if none came back. The name is put
    // into the JSON as it is, so it must not hold quotes or backslashes. The version is "9" for
    // every client.
    std::string initialize(const std::string& clientName, const std::optional<std::string>& sessionID = std::nullopt) {
        MCPServer::Reply reply = handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":")" +
                                            clientName + R"(","version":"9"}}})",
                                        sessionID);
        return reply.sessionID.value_or("");
    }

    std::shared_ptr<FakeToolProvider> provider = std::make_shared<FakeToolProvider>();
    std::vector<MCPClient> connected;
    // Comes last because it is built from provider, and members are initialized in the order they
    // are declared.
    std::shared_ptr<MCPServer> server = makeServer(provider);
};

struct ProtocolCase {
    const char* name;
    std::string body;
    std::optional<std::string> reply;  // the whole reply body; absent for HTTP 202
};

// What decides on an answer is whether an id is present: a null id is echoed, but a message
// without one is a notification and gets nothing, even for a known method. A message with a result
// or an error is taken for a response and gets nothing either. The id is kept in an error once the
// version is right; with a wrong version it is answered as null.
TEST_F(MCPServerTest, ErrorCodesAndIds) {
    // The id 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so
    // integers must not pass through one. In the batch that keeps its order four elements give
    // three answers: the bare 1 is answered with a null id, and the notification between the
    // requests leaves no gap.
    const std::vector<ProtocolCase> cases = {
        {"not JSON", "{nope", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
        {"empty body", "", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
        {"scalar", "5", R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})"},
        {"wrong version drops the id", R"({"jsonrpc":"1.0","id":5,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})"},
        {"version as a number", R"({"jsonrpc":2.0,"id":5,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})"},
        {"no method keeps the id", R"({"jsonrpc":"2.0","id":7})",
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":7,"jsonrpc":"2.0"})"},
        {"method not a string", R"({"jsonrpc":"2.0","id":"a","method":7})",
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":"a","jsonrpc":"2.0"})"},
        {"a response with a result", R"({"jsonrpc":"2.0","id":7,"result":{}})", std::nullopt},
        {"a response with an error", R"({"jsonrpc":"2.0","id":7,"error":{"code":1}})", std::nullopt},
        {"notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
        {"notification of a known method", R"({"jsonrpc":"2.0","method":"ping"})", std::nullopt},
        {"unknown method", R"({"jsonrpc":"2.0","id":"x","method":"notifications/initialized"})",
         R"({"error":{"code":-32601,"message":"Method not found: notifications/initialized"},"id":"x","jsonrpc":"2.0"})"},
        {"method compared exactly", R"({"jsonrpc":"2.0","id":1,"method":"Ping"})",
         R"({"error":{"code":-32601,"message":"Method not found: Ping"},"id":1,"jsonrpc":"2.0"})"},
        {"ping", R"({"jsonrpc":"2.0","id":3,"method":"ping","params":[1]})", R"({"id":3,"jsonrpc":"2.0","result":{}})"},
        {"null id echoed", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {"fractional id", R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", R"({"id":1.5,"jsonrpc":"2.0","result":{}})"},
        {"negative id", R"({"jsonrpc":"2.0","id":-3,"method":"ping"})", R"({"id":-3,"jsonrpc":"2.0","result":{}})"},
        {"id past 2^53 kept exact", R"({"jsonrpc":"2.0","id":9007199254740993,"method":"ping"})",
         R"({"id":9007199254740993,"jsonrpc":"2.0","result":{}})"},
        {"text id stays text", R"({"jsonrpc":"2.0","id":"7","method":"ping"})", R"({"id":"7","jsonrpc":"2.0","result":{}})"},
        {"tool call without a name", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{}})",
         R"({"error":{"code":-32602,"message":"Missing tool name"},"id":4,"jsonrpc":"2.0"})"},
        {"tool name not a string", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":1}})",
         R"({"error":{"code":-32602,"message":"Missing tool name"},"id":4,"jsonrpc":"2.0"})"},
        {"tool call with params not an object", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":"echo"})",
         R"({"error":{"code":-32602,"message":"Missing tool name"},"id":4,"jsonrpc":"2.0"})"},
        {"unknown tool", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"nope"}})",
         R"({"error":{"code":-32602,"message":"Unknown tool: nope"},"id":4,"jsonrpc":"2.0"})"},
        {"failing tool is a result", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"fail"}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Use list_groups to see them.","type":"text"}],"isError":true}})"},
        {"tool call", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"echo","arguments":{"a":"/x"}}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"{\"arguments\":{\"a\":\"/x\"},\"client\":\"\"}","type":"text"}],"isError":false}})"},
        {"tool text escaped", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"echo","arguments":{"a":"t\tq\"\u00e9\u0001"}}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"{\"arguments\":{\"a\":\"t\\tq\\\"é\\u0001\"},\"client\":\"\"}","type":"text"}],"isError":false}})"},
        {"arguments not an object", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"echo","arguments":[1]}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"{\"arguments\":{},\"client\":\"\"}","type":"text"}],"isError":false}})"},
        {"tools list", R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})",
         R"({"id":2,"jsonrpc":"2.0","result":{"tools":[)"
         R"({"annotations":{"destructiveHint":false,"openWorldHint":false,"readOnlyHint":true,"title":"Echo"},"description":"Answers its arguments.","inputSchema":{"type":"object"},"name":"echo","title":"Echo"},)"
         R"({"annotations":{"destructiveHint":false,"openWorldHint":false,"readOnlyHint":false,"title":"Fail"},"description":"Always fails.","inputSchema":{"type":"object"},"name":"fail","title":"Fail"}]}})"},
        {"empty batch", "[]", std::nullopt},
        {"batch of notifications and responses",
         R"([{"jsonrpc":"2.0","method":"ping"},{"jsonrpc":"2.0","id":1,"result":{}}])", std::nullopt},
        {"batch keeps its order",
         R"([{"jsonrpc":"2.0","id":2,"method":"ping"},1,{"jsonrpc":"2.0","method":"x"},{"jsonrpc":"2.0","id":3,"method":"x"}])",
         R"([{"id":2,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"},)"
         R"({"error":{"code":-32601,"message":"Method not found: x"},"id":3,"jsonrpc":"2.0"}])"},
        {"nested batch is no message", "[[]]",
         R"([{"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"}])"},
    };
    for (const ProtocolCase& c : cases) {
        MCPServer::Reply reply = handle(c.body);
        // Both sides are optional, so an absent body is told apart from an empty one.
        EXPECT_EQ(reply.body, c.reply) << c.name;
        EXPECT_EQ(reply.sessionID, std::nullopt) << c.name;
    }
    // None of the bodies above is an initialize, so no session may have been opened on the way.
    EXPECT_TRUE(server->sessions().empty());
}

TEST_F(MCPServerTest, InitializeOpensASessionAndAnswersTheServer) {
    MCPServer::Reply reply = handle(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"claude-code","version":"2.1"}}})");
    ASSERT_TRUE(reply.sessionID.has_value());
    // 32 hexadecimal digits and 4 hyphens make 36 characters.
    EXPECT_EQ(reply.sessionID->size(), 36u);
    // Parsing the id and writing it out again must give the same text, which holds just for the
    // form that UUID itself writes.
    EXPECT_EQ(UUID::parse(*reply.sessionID).value_or(UUID()).text(), *reply.sessionID) << "upper-case UUID text";
    EXPECT_EQ(reply.body,
              R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
              R"("instructions":"Use the board tools.","protocolVersion":"2025-06-18",)"
              R"("serverInfo":{"name":"Tesselwick","title":"Tesselwick","version":"1.2"}}})");
    const MCPClient expected{"claude-code", "2.1"};
    EXPECT_EQ(server->sessions(), (std::map<std::string, MCPClient>{{*reply.sessionID, expected}}));
    // The callback is told of the client exactly once for the one session opened.
    EXPECT_EQ(connected, std::vector<MCPClient>{expected});
}

TEST_F(MCPServerTest, NegotiatesTheProtocolVersion) {
    // Each of the four known versions is echoed. An unknown one, one that is not a string and a
    // missing one all get "2025-11-25", the newest of the four, and not an error. Every member
    // ends in a comma because it is placed in front of "clientInfo".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("protocolVersion":"2025-11-25",)", "2025-11-25"},
        {R"("protocolVersion":"2025-06-18",)", "2025-06-18"},
        {R"("protocolVersion":"2025-03-26",)", "2025-03-26"},
        {R"("protocolVersion":"2024-11-05",)", "2024-11-05"},
        {R"("protocolVersion":"2099-01-01",)", "2025-11-25"},
        {R"("protocolVersion":20250618,)", "2025-11-25"},
        {"", "2025-11-25"},
    };
    for (const auto& [member, version] : cases) {
        MCPServer::Reply reply = handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)" + member +
                                        R"("clientInfo":{}}})");
        JSONValue body = JSONValue::decode(reply.body.value_or("null"));
        const JSONValue* result = body["result"];
        // Stops the test here, since the next line reads through the pointer.
        ASSERT_NE(result, nullptr) << member;
        EXPECT_EQ((*result)["protocolVersion"]->stringValue(), version) << member;
    }
}

// Unusable client details do not stop an initialize. A name that is a number becomes empty and a
// version that is a boolean becomes absent, which together equal MCPClient::unknown(). The
// callback is still told of each of the three.
TEST_F(MCPServerTest, ClientInfoOfOtherKindsGivesAnEmptyName) {
    handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":5,"version":true}}})");
    handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":"x"}})");
    handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    EXPECT_EQ(connected, std::vector<MCPClient>(3, MCPClient::unknown()));
}

// The tool call itself does not say who is calling; the server looks that up by session id. An id
// it does not know is not refused: the call runs, as it does with no id at all, for the unknown
// client.
TEST_F(MCPServerTest, SessionHeaderNamesTheCallingClient) {
    std::string session = initialize("Cursor");
    handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo"}})", session);
    handle(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo"}})", "NO-SUCH-SESSION");
    handle(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo"}})");
    std::vector<FakeToolProvider::Call> calls = provider->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].client, (MCPClient{"Cursor", "9"}));
    EXPECT_EQ(calls[1].client, MCPClient::unknown());
    EXPECT_EQ(calls[2].client, MCPClient::unknown());
}

// An initialize never takes over the session named in its header. The first one stays open beside
// the new one, so the count is 2.
TEST_F(MCPServerTest, InitializeWithASessionHeaderStillOpensANewOne) {
    std::string first = initialize("Cursor");
    std::string second = initialize("Zed", first);
    EXPECT_NE(first, second);
    EXPECT_EQ(server->sessions().size(), 2u);
}

TEST_F(MCPServerTest, SessionsStopAtSixtyFour) {
    std::string last;
    // Ids run from 0 to 64, which is one open more than the limit, so exactly one session has to
    // go.
    for (int i = 0; i < 65; ++i) last = initialize("client " + std::to_string(i));
    std::map<std::string, MCPClient> sessions = server->sessions();
    EXPECT_EQ(sessions.size(), 64u);
    // Asserted before the lookup below, because operator[] on a map would add an empty client for
    // a missing id.
    ASSERT_EQ(sessions.count(last), 1u) << "the new session stays";
    EXPECT_EQ(sessions[last].name, "client 64");
    // Dropping a session does not take back its notice: all 65 clients were reported.
    EXPECT_EQ(connected.size(), 65u);
}

// The session to drop is the first in map order unless that is the new one;
// over many opens the new id sorts first now and then and must still stay.
TEST_F(MCPServerTest, NewSessionSurvivesTheLimitWhereverItSorts) {
    // Fills the server to its limit, so that each open in the next loop has to drop a session.
    for (int i = 0; i < 64; ++i) initialize("client");
    // A new id seldom sorts ahead of the 64 already there, so a single open would hardly ever
    // reach the case this is about.
    for (int i = 0; i < 1000; ++i) {
        std::string opened = initialize("client");
        std::map<std::string, MCPClient> sessions = server->sessions();
        ASSERT_EQ(sessions.size(), MCPServer::kMaxSessions);
        ASSERT_EQ(sessions.count(opened), 1u) << "open " << i;
    }
}

// The session id travels beside the body in the Reply, so it reaches the client even when the
// initialize is one element of a batch.
TEST_F(MCPServerTest, BatchOfInitializeAndPing) {
    MCPServer::Reply reply =
        handle(R"([{"jsonrpc":"2.0","id":1,"method":"initialize"},{"jsonrpc":"2.0","id":2,"method":"ping"}])");
    ASSERT_TRUE(reply.sessionID.has_value());
    JSONValue answers = JSONValue::decode(reply.body.value_or("null"));
    ASSERT_NE(answers.arrayValue(), nullptr);
    ASSERT_EQ(answers.arrayValue()->size(), 2u);
    EXPECT_EQ((*answers.arrayValue())[0]["id"]->intValue(), 1);
    EXPECT_NE((*answers.arrayValue())[0]["result"], nullptr);
    EXPECT_EQ((*answers.arrayValue())[1].encoded(), R"({"id":2,"jsonrpc":"2.0","result":{}})");
}

// A Reply has room for one session id, and the later initialize overwrites the earlier one's. Both
// sessions are open all the same.
TEST_F(MCPServerTest, BatchOfTwoInitializesCarriesTheSecondSession) {
    MCPServer::Reply reply = handle(
        R"([{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"a"}}},)"
        R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"clientInfo":{"name":"b"}}}])");
    std::map<std::string, MCPClient> sessions = server->sessions();
    EXPECT_EQ(sessions.size(), 2u);
    ASSERT_TRUE(reply.sessionID.has_value());
    EXPECT_EQ(sessions[*reply.sessionID].name, "b");
}

// The client is settled once for the whole body, from the session passed in with it. Here there
// was none, so the tool call runs for the unknown client, although the element before it has just
// introduced Codex.
TEST_F(MCPServerTest, BatchElementsAllUseTheClientFoundFirst) {
    MCPServer::Reply reply = handle(
        R"([{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"Codex"}}},)"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo"}}])");
    ASSERT_EQ(provider->calls().size(), 1u);
    EXPECT_EQ(provider->calls()[0].client, MCPClient::unknown());
}

// A batch unreadable anywhere is refused as a whole before any message runs,
// however late the fault.
TEST_F(MCPServerTest, BatchMalformedLateRunsNothing) {
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo"}})";
    const std::string parseError = R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})";
    // Each body begins with at least one complete call that could have been run by a server
    // reading element by element. The byte \xff is never valid in UTF-8, so the fourth body fails
    // inside a string.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"an element cut short", "[" + call + ",{bad"},
        {"no closing bracket", "[" + call + "," + call},
        {"text after the array", "[" + call + "] x"},
        {"a bad byte in a later element",
         "[" + call + R"(,{"jsonrpc":"2.0","id":")" + "\xff" + R"(","method":"ping"}])"},
        {"a missing comma", "[" + call + call + "]"},
    };
    for (const auto& [name, body] : cases) {
        // The answer is a single error object, not an array, since there is no batch to answer.
        EXPECT_EQ(handle(body).body, parseError) << name;
    }
    EXPECT_TRUE(provider->calls().empty());
}

// An echo call padded to some 400 bytes of answer.
std::string paddedCall(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":"echo",)" +
           R"("arguments":{"pad":")" + std::string(300, 'x') + R"("}}})";
}

std::string notRunAnswer(int id, std::string_view message = MCPServer::kNotRunMessage) {
    // The code is the same for every message used here, so a client can tell "not run" from "ran
    // but not sent" by the text alone.
    return MCPServer::error(id, MCPServer::kBusyCode, std::string(message)).encoded();
}

// A batch whose answers would pass the reply limit stops running there: what
// ran is answered, each later request as not run for the size of the batch's
// answers, a notification not at all. A single answer past the limit is
// refused as too large; one of a batch is answered in its place, with its id,
// as run but not sent.
TEST_F(MCPServerTest, AnswersPastTheReplyLimitStopTheBatch) {
    // Both answers are made before a limit is set and serve as the expected text later. Their ids
    // have one digit each, so the two are equally long.
    const std::string first = *handle(paddedCall(1)).body;
    const std::string second = *handle(paddedCall(2)).body;
    const std::size_t a = first.size();
    const std::size_t shortAnswer = MCPServer::kNotRunBytes;
    const std::string batch = "[" + paddedCall(1) + "," + paddedCall(2) + R"(,{"jsonrpc":"2.0","method":"ping"},)" + paddedCall(3) + "," +
                              paddedCall(4) + "]";
    // Room for one answer and short answers to the four messages after it: the
    // second passes the limit, and is answered all the same.
    ASSERT_GT(a + 1, shortAnswer);
    // After the first answer the four short ones still fit exactly, so the second call may run.
    server->limitReplies(1 + a + 1 + 4 * shortAnswer);
    const std::size_t callsBefore = provider->calls().size();
    MCPServer::Reply reply = handle(batch);
    // Calls 1 and 2 ran; 3 and 4 did not reach the provider.
    EXPECT_EQ(provider->calls().size(), callsBefore + 2);
    EXPECT_FALSE(reply.tooLarge);
    const std::string_view pastLimit = MCPServer::kNotRunPastLimitMessage;
    // The ping between 2 and 3 has no id and so has no place in the answer, although room was
    // counted for it.
    EXPECT_EQ(reply.body, "[" + first + "," + second + "," + notRunAnswer(3, pastLimit) + "," +
                              notRunAnswer(4, pastLimit) + "]");
    // One byte less than the answer to a call with a one-digit id.
    server->limitReplies(a - 1);
    MCPServer::Reply single = handle(paddedCall(1));
    EXPECT_TRUE(single.tooLarge);
    EXPECT_EQ(single.body, std::nullopt);
    const std::size_t callsBeforeBatch = provider->calls().size();
    MCPServer::Reply tooLarge = handle("[" + paddedCall(7) + "," + paddedCall(8) + "]");
    // Call 7 ran and its answer was replaced, which ended the batch before 8. The two messages
    // differ so that a client knows that 7 has already taken effect.
    EXPECT_EQ(provider->calls().size(), callsBeforeBatch + 1);
    EXPECT_FALSE(tooLarge.tooLarge);
    EXPECT_EQ(tooLarge.body,
              "[" + notRunAnswer(7, MCPServer::kTooLargeToSendMessage) + "," + notRunAnswer(8, pastLimit) + "]");
}

// Room is asked for the response head and a short answer to every message
// before anything runs, then for what the reply holds as it grows. Where
// room runs out, the answer of what ran is kept (held anyway) and the batch
// stops: each later request is answered as not run, in its place. So too when
// the answers come later.
TEST_F(MCPServerTest, BatchOutOfRoomNamesTheRequestsItDidNotRun) {
    std::map<int, std::string> answers;
    for (int id = 1; id <= 40; ++id) answers[id] = *handle(paddedCall(id)).body;
    auto answerTo = [&](int id) { return answers.at(id); };
    // Measured for a one-digit id; the answers to calls 10 to 40 are each a byte longer.
    const std::size_t answerSize = answers[1].size();
    std::string batch = "[";
    for (int id = 1; id <= 40; ++id) batch += paddedCall(id) + ",";
    // The notification brings the batch to 41 messages, though 40 answers are due.
    batch += R"({"jsonrpc":"2.0","method":"ping"}])";
    // The first ask: room for the head, two brackets and a short answer for each of the 41
    // messages, the notification included.
    const std::size_t admission = MCPServer::kReplyHeadroom + 2 + 41 * MCPServer::kNotRunBytes;
    for (bool later : {false, true}) {
        SCOPED_TRACE(later);
        // In the second round the provider holds its calls, so the batch goes on from the
        // provider's answers and not from within handle.
        auto tools = std::make_shared<FakeToolProvider>(!later);
        struct Ask {
            std::size_t bytes;
            bool anyway;
        };
        std::vector<Ask> asked;
        std::optional<MCPServer::Reply> reply;
        // Serves the batch on a new server with the given room and returns how many calls ran. The
        // provider is shared by all rounds and keeps its old calls, so counting starts from the
        // number it already had.
        auto serve = [&](std::size_t room) {
            asked.clear();
            reply.reset();
            const std::size_t first = tools->calls().size();
            makeServer(tools)->handle(
                std::make_shared<const std::string>(batch), std::nullopt,
                [&](MCPServer::Reply r) { reply = std::move(r); },
                [&asked, room](std::size_t bytes, bool anyway) {
                    asked.push_back({bytes, anyway});
                    // Each ask states the whole amount to be held, not what is added to it, so it
                    // is compared with the room directly. An ask marked anyway may be told busy
                    // here too, and the server still keeps the answer.
                    return bytes <= room ? MCPServer::Room::taken : MCPServer::Room::busy;
                });
            // Answering one call can make the server issue the next, so the size is read again on
            // every turn. The loop ends when the reply has come or no new call has appeared.
            for (std::size_t i = first; later && !reply && i < tools->calls().size(); ++i) tools->answerCall(i);
            return tools->calls().size() - first;
        };
        // The largest total asked for, whether it was granted or not.
        auto mostHeld = [&] {
            std::size_t most = 0;
            for (const Ask& ask : asked) most = std::max(most, ask.bytes);
            return most;
        };

        // Room for all: the reply holds no more than was asked for, with the
        // room for the head at its end.
        EXPECT_EQ(serve(SIZE_MAX), 40u);
        ASSERT_TRUE(reply);
        std::string all = "[";
        for (int id = 1; id <= 40; ++id) all += answerTo(id) + (id < 40 ? "," : "]");
        EXPECT_EQ(reply->body, all);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().bytes, admission);
        // Capacity is compared, not size, because the whole buffer takes up memory.
        EXPECT_LE(reply->body->capacity(), mostHeld());
        // The free tail lets the response head be added later without moving the body to a larger
        // buffer.
        EXPECT_GE(reply->body->capacity() - reply->body->size(), MCPServer::kReplyHeadroom);

        // Room for some: those ran, the rest are named.
        const std::size_t ran = serve(admission + MCPServer::kUnknownAnswerBytes + 10 * answerSize);
        ASSERT_TRUE(reply);
        ASSERT_GT(ran, 0u);
        ASSERT_LT(ran, 40u);
        EXPECT_FALSE(reply->busy);
        std::string cut = "[";
        // The calls that ran are the first ones without a gap, so one number splits the expected
        // text into full answers and short ones.
        for (int id = 1; id <= 40; ++id) cut += (id <= int(ran) ? answerTo(id) : notRunAnswer(id)) + (id < 40 ? "," : "]");
        EXPECT_EQ(reply->body, cut);
        // The last ask is for an answer already made, which can no longer be turned down.
        EXPECT_TRUE(asked.back().anyway);
        EXPECT_LE(reply->body->capacity(), mostHeld());
        EXPECT_GE(reply->body->capacity() - reply->body->size(), MCPServer::kReplyHeadroom);

        // No room for the short answers, or for the first call's answer while
        // it runs: refused before anything runs.
        for (std::size_t room : {admission - 1, admission + MCPServer::kUnknownAnswerBytes - 1}) {
            EXPECT_EQ(serve(room), 0u);
            ASSERT_TRUE(reply);
            EXPECT_EQ(*reply, (MCPServer::Reply{std::nullopt, std::nullopt, false, true}));
            EXPECT_EQ(asked.size(), room < admission ? 1u : 2u);
        }
    }
}

// A request whose answer the provider makes is run only with room held for
// an answer of unknown size. An answer past that, without room for it, is
// replaced in its place, with its id, by one that says it ran; a batch then
// stops. Why, in each: never room for the body's answers, or others hold it.
TEST_F(MCPServerTest, WithoutRoomAnswersSayWhatRanAndWhy) {
    // Asks the tool for 4096 bytes more than the room held for an answer of unknown size.
    const std::string fill = R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"fill",)"
                             R"("arguments":{"bytes":)" + std::to_string(MCPServer::kUnknownAnswerBytes + 4096) + "}}}";
    const std::string batch = "[" + fill + "," + paddedCall(6) + "]";
    const std::string calls = "[" + paddedCall(1) + "," + paddedCall(2) + "]";
    // Room for a batch of two and one answer of unknown size.
    const std::size_t room =
        MCPServer::kReplyHeadroom + 2 + 2 * MCPServer::kNotRunBytes + MCPServer::kUnknownAnswerBytes;
    using Room = MCPServer::Room;
    auto ranNotSent = [](int id, Room room) {
        return notRunAnswer(id, room == Room::never ? MCPServer::kTooLargeToSendMessage : MCPServer::kNotSentMessage);
    };
    auto notRun = [](int id, Room room) {
        return notRunAnswer(id, room == Room::never ? MCPServer::kNotRunPastLimitMessage : MCPServer::kNotRunMessage);
    };
    // Both results stop the work at the same point; they change the reason given. After never,
    // sending the same body again cannot help, while after busy it may.
    for (Room without : {Room::busy, Room::never}) {
        SCOPED_TRACE(without == Room::busy ? "busy" : "never");
        const struct {
            const char* name;
            std::string body;
            std::size_t calls;
            std::string reply;
        } cases[] = {
            {"a single answer", fill, 1, ranNotSent(5, without)},
            {"a batch's answer", batch, 1, "[" + ranNotSent(5, without) + "," + notRun(6, without) + "]"},
            {"a batch's next call", calls, 1, "[" + *handle(paddedCall(1)).body + "," + notRun(2, without) + "]"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<MCPServer::Reply> reply;
            // Read anew for each case, because building the table has already run a call through
            // handle and every case adds another.
            const std::size_t before = provider->calls().size();
            server->handle(
                std::make_shared<const std::string>(c.body), std::nullopt, [&](MCPServer::Reply r) { reply = r; },
                [&](std::size_t bytes, bool anyway) { return anyway || bytes <= room ? Room::taken : without; });
            ASSERT_TRUE(reply);
            EXPECT_EQ(provider->calls().size(), before + c.calls);
            EXPECT_EQ(reply->body, c.reply);
            EXPECT_FALSE(reply->busy || reply->tooLarge);
        }
    }
}

// The room first asked for counts every message of a batch, whatever its
// strings and nested values hold.
TEST_F(MCPServerTest, RoomIsSetAsideForEveryMessageOfABatch) {
    // Commas and brackets inside strings must not be counted, nor those of nested values. In the
    // fifth body the strings hold a backslash, a comma and an escaped quote with a bracket;
    // reading one escape wrongly would end a string too early and change the count of 4.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"[]", 0},
        {" [ 1 ] ", 1},
        {R"([{"jsonrpc":"2.0","id":"a,b]}","method":"x"},2])", 2},
        {R"([{"id":"q\",[{"},[1,[2,3]],{"a":{"b":[4,5]}}])", 3},
        {R"(["\\",",",  "\\\"]"  ,{}])", 4},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[1,2]})", 1},
    };
    for (const auto& [body, count] : cases) {
        std::vector<std::size_t> asked;
        server->handle(
            std::make_shared<const std::string>(body), std::nullopt, [](MCPServer::Reply) {},
            [&asked](std::size_t bytes, bool) {
                asked.push_back(bytes);
                return MCPServer::Room::taken;
            });
        // A single message needs no brackets. The other bodies are arrays, including the one that
        // starts with a space.
        const std::size_t brackets = body[0] == '{' ? 0 : 2;
        ASSERT_FALSE(asked.empty()) << body;
        // For "[]" this comes to the headroom plus 2, since there is no message to make room for.
        EXPECT_EQ(asked.front(), MCPServer::kReplyHeadroom + brackets + count * MCPServer::kNotRunBytes) << body;
    }
}

TEST_F(MCPServerTest, LongBatchOfInstantAnswers) {
    std::string body = "[";
    // Each of these calls is answered before the provider returns. A server that started the next
    // message from inside the answer to the last would nest 30000 deep and could run out of stack.
    for (int i = 0; i < 30000; ++i) body += R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"fail"}},)";
    // Turns the comma after the last element into the closing bracket.
    body.back() = ']';
    MCPServer::Reply reply = handle(body);
    EXPECT_EQ(JSONValue::decode(reply.body.value_or("null")).arrayValue()->size(), 30000u);
}

// Fixed tools are asked for once; every later "tools/list", alone or in a
// batch, is answered from the kept text, byte for byte what encoding the
// whole answer afresh gives, whatever the request's id.
TEST_F(MCPServerTest, FixedToolsAreListedFromTheKeptText) {
    provider->toolList = MCPToolCatalog::catalog();
    provider->fixedTools = true;
    JSONValue::Array entries;
    for (const MCPTool& tool : provider->toolList) entries.push_back(tool.json());
    // Builds the answer the long way, from the tools themselves, as the measure for the kept text.
    auto fresh = [&](JSONValue id) { return MCPServer::result(id, JSONValue::object({{"tools", entries}})); };
    for (const char* id : {"7", R"("a\u00e9")", "null", "-2.5", "1e300", R"({"k":[1,"x"]})"}) {
        SCOPED_TRACE(id);
        MCPServer::Reply reply = handle(std::string(R"({"jsonrpc":"2.0","id":)") + id + R"(,"method":"tools/list"})");
        EXPECT_EQ(reply.body, fresh(JSONValue::decode(id)).encoded());
    }
    MCPServer::Reply batch = handle(R"([{"jsonrpc":"2.0","id":1,"method":"tools/list"},)"
                                    R"({"jsonrpc":"2.0","id":2,"method":"ping"},)"
                                    R"({"jsonrpc":"2.0","id":3,"method":"tools/list"}])");
    JSONValue expected = JSONValue::array({fresh(1), MCPServer::result(2, JSONValue::Object{}), fresh(3)});
    EXPECT_EQ(batch.body, expected.encoded());
    // Eight lists were answered, six alone and two in the batch, from one listing.
    EXPECT_EQ(provider->toolListings.load(), 1);
}

// A list that may change is asked for every time.
TEST_F(MCPServerTest, ChangingToolsAreAskedForEveryTime) {
    handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    // The fake starts with two tools, echo and fail, so one is left for the second listing.
    provider->toolList.pop_back();
    MCPServer::Reply reply = handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    EXPECT_EQ(JSONValue::decode(*reply.body)["result"]->operator[]("tools")->arrayValue()->size(), 1u);
    EXPECT_EQ(provider->toolListings.load(), 2);
}

// The base class has already built a server around a provider that answers at once. Both are
// replaced, since a server keeps the provider it was made with.
class MCPServerWaitingTest : public MCPServerTest {
protected:
    MCPServerWaitingTest() {
        provider = std::make_shared<FakeToolProvider>(false);
        server = makeServer(provider);
    }
};

TEST_F(MCPServerWaitingTest, ServesOtherBodiesWhileAToolCallWaits) {
    std::optional<MCPServer::Reply> callReply;
    // The callback and its variable belong to the test, because the answer comes long after handle
    // has returned.
    server->handle(R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"echo"}})", std::nullopt,
                   [&](MCPServer::Reply reply) { callReply = std::move(reply); });
    EXPECT_FALSE(callReply.has_value());

    // Would fail if the server held other bodies back while the tool call is open.
    EXPECT_EQ(handle(R"({"jsonrpc":"2.0","id":1,"method":"ping"})").body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
    std::string session = initialize("Windsurf");
    EXPECT_FALSE(session.empty());
    EXPECT_FALSE(callReply.has_value());

    provider->answerCall(0);
    ASSERT_TRUE(callReply.has_value());
    EXPECT_EQ(callReply->body,
              R"({"id":"c","jsonrpc":"2.0","result":{"content":[{"text":"{\"arguments\":{},\"client\":\"\"}","type":"text"}],"isError":false}})");
}

TEST_F(MCPServerWaitingTest, BatchWaitsForEachElementInOrder) {
    std::optional<MCPServer::Reply> reply;
    server->handle(R"([{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo"}},)"
                   R"({"jsonrpc":"2.0","id":2,"method":"ping"},)"
                   R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"nope"}}])",
                   std::nullopt, [&](MCPServer::Reply r) { reply = std::move(r); });
    // The server does not send the batch's calls side by side; it goes on to the next message once
    // the one before has its answer.
    EXPECT_EQ(provider->calls().size(), 1u) << "the second call waits for the first";
    provider->answerCall(0);
    // Answering the first call carried the server through the ping and on to the third message,
    // all inside answerCall.
    ASSERT_EQ(provider->calls().size(), 2u);
    EXPECT_FALSE(reply.has_value());
    provider->answerCall(1);
    ASSERT_TRUE(reply.has_value());
    JSONValue answers = JSONValue::decode(reply->body.value_or("null"));
    ASSERT_EQ(answers.arrayValue()->size(), 3u);
    for (std::int64_t id = 1; id <= 3; ++id) EXPECT_EQ((*answers.arrayValue())[id - 1]["id"]->intValue(), id);
    // An unknown tool is found out by the provider, not by the server, so this call had to wait
    // for its answer like any other.
    EXPECT_EQ((*answers.arrayValue())[2]["error"]->encoded(), R"({"code":-32602,"message":"Unknown tool: nope"})");
}

// The provider answers from its own thread while this thread keeps opening
// sessions and calling tools.
TEST_F(MCPServerWaitingTest, ProviderAnswersFromAnotherThread) {
    constexpr int kCalls = 200;
    std::mutex mutex;
    std::vector<std::string> replies;
    std::atomic<bool> done = false;
    // Answers the calls in the order they arrive, with answered as the index of the next one. It
    // yields while there is none, and ends after kCalls answers, so this thread has to make
    // exactly that many calls.
    std::thread answerer([&] {
        std::size_t answered = 0;
        while (answered < static_cast<std::size_t>(kCalls)) {
            if (provider->calls().size() > answered) provider->answerCall(answered++);
            else std::this_thread::yield();
        }
        done = true;
    });
    for (int i = 0; i < kCalls; ++i) {
        server->handle(R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                           R"(,"method":"tools/call","params":{"name":"echo"}})",
                       std::nullopt, [&](MCPServer::Reply reply) {
                           // Runs on the answering thread, while this one is still making calls.
                           std::lock_guard lock(mutex);
                           replies.push_back(reply.body.value_or(""));
                       });
        // Changes the session table from this thread while answers are being handled on the other.
        initialize("client " + std::to_string(i));
    }
    // Each callback runs inside answerCall, so once the thread has ended all replies are in, and
    // they can be read without the lock.
    answerer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(replies.size(), static_cast<std::size_t>(kCalls));
    // 200 sessions were opened, so the table has to be at its limit, neither above nor below.
    EXPECT_EQ(server->sessions().size(), MCPServer::kMaxSessions);
}

}  // namespace
}  // namespace tesselwick
