/*
 * Checks the JSON-RPC layer above the tools and the promise that a call gets one answer. The
 * server tests send request bodies through handle(), which runs the loop once and decodes the
 * reply; callTool() wraps a tool name and arguments in such a body. The ToolReply tests at the end
 * go without the server and look at what the callback receives when a reply is answered twice,
 * answered with nothing, or destroyed while its call is still waiting.
 */
#include <gtest/gtest.h>

#include <set>

#include "MCP/MCPServer.h"
#include "MCP/MCPToolCatalog.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

class ToolServerTest : public ToolsFixture, public ::testing::Test {
protected:
    // Initialised after the ToolsFixture base has been constructed, so tools is already set when
    // the server takes it.
    std::shared_ptr<MCPServer> server = std::make_shared<MCPServer>(tools, "Tesselwick", "1.0", "");

    // The reply to one body, after the main loop ran the tool.
    JSONValue handle(const std::string& body, const std::optional<std::string>& session = std::nullopt) {
        std::optional<MCPServer::Reply> reply;
        server->handle(body, session, [&](MCPServer::Reply answer) { reply = std::move(answer); });
        // One pass of the loop and no workers: a tool that must wait for them has not replied by
        // now, and the next line throws. The callback writes to a local, so the reply has to
        // arrive before this function returns.
        loop->runPending();
        if (!reply || !reply->body) throw std::runtime_error("no reply to " + body);
        return JSONValue::decode(*reply->body);
    }
    JSONValue callTool(const std::string& name, const std::string& arguments,
                       const std::optional<std::string>& session = std::nullopt) {
        // The name goes through the JSON encoder, so quotes in it are escaped. The arguments are
        // pasted in as they are and must already be valid JSON. The id is fixed at 7, which
        // callers can look for in the reply.
        return handle(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":)" + quotedJSON(name) +
                          R"(,"arguments":)" + arguments + "}}",
                      session);
    }
};

TEST_F(ToolServerTest, EveryToolAnswersThroughTheServer) {
    struct Case {
        std::string tool;
        std::string arguments;
        bool isError;
    };
    // The cases run in order on one board and each sees the changes of those before it. The group
    // to rename is given by id because "Drafts" and "drafts" make the name ambiguous. The two
    // cases marked true show that a tool's refusal is still a normal result with isError set, not
    // a protocol error.
    const std::vector<Case> cases = {
        {"list_boards", "{}", false},
        {"open_board", R"({"board":"Projects"})", false},
        {"list_groups", "{}", false},
        {"list_files", R"({"limit":2})", false},
        {"list_files", R"({"kind":"photo"})", true},
        {"move_files_to_group", R"({"files":)" + idsJSON({loose}) + R"(,"group":"Photos"})", false},
        {"create_group", R"({"name":"New","files":)" + idsJSON({unread}) + "}", false},
        {"rename_group", R"({"group":)" + quotedJSON(drafts.text()) + R"(,"name":"Old"})", false},
        {"arrange_rows", R"({"group":"Screens","rows":[{"files":)" + idsJSON({screenCards[0]}) + "}]}", false},
        {"reorder_files", R"({"group":"Photos","files":)" + idsJSON({photoCards[1]}) + "}", false},
        {"arrange_groups", R"({"groups":["Photos"]})", false},
        {"list_history", "{}", false},
        {"restore_history", R"({"id":"nope"})", true},
    };
    for (const Case& c : cases) {
        JSONValue reply = callTool(c.tool, c.arguments);
        EXPECT_EQ(reply["jsonrpc"]->stringValue(), "2.0") << c.tool;
        EXPECT_EQ(reply["id"]->intValue(), 7) << c.tool;
        // Points into reply, as content does below, so both are only good within this round of the
        // loop.
        const JSONValue* result = reply["result"];
        ASSERT_NE(result, nullptr) << c.tool << " " << reply.encoded();
        EXPECT_EQ((*result)["isError"]->boolValue(), c.isError) << c.tool << " " << reply.encoded();
        const JSONValue& content = (*(*result)["content"]->arrayValue())[0];
        EXPECT_EQ(content["type"]->stringValue(), "text") << c.tool;
        // Only a success carries a JSON object as its text; a refusal is a plain sentence and
        // would not decode to one.
        if (!c.isError) {
            EXPECT_EQ(JSONValue::decode(*content["text"]->stringValue()).kind(), JSONValue::Kind::object) << c.tool;
        }
    }
    // Outside a session the app is "An AI app".
    EXPECT_EQ(newestSnapshot()->author, "An AI app");
    // sort_inbox answers once the controller has (here at once: no Inbox).
    model->open(archive.id);
    JSONValue sorted = callTool("sort_inbox", "{}");
    EXPECT_EQ((*sorted["result"])["isError"]->boolValue(), false) << sorted.encoded();
}

TEST_F(ToolServerTest, NamesThatAreNoToolAreProtocolErrors) {
    // Near misses only: wrong case, a missing letter, and the empty name. They show that names are
    // matched exactly.
    for (const std::string name : {"List_Groups", "list_group", "LIST_BOARDS", "Sort_Inbox", "Search_Files", "Convert_Files", ""}) {
        JSONValue reply = callTool(name, "{}");
        EXPECT_EQ(reply["result"], nullptr) << name;
        ASSERT_NE(reply["error"], nullptr) << name;
        // -32602 is JSON-RPC's code for invalid params: the method tools/call exists, but the name
        // inside its params does not.
        EXPECT_EQ((*reply["error"])["code"]->intValue(), -32602) << name;
        EXPECT_EQ((*reply["error"])["message"]->stringValue(), "Unknown tool: " + name);
    }
}

// The provider lists what it runs and runs what it lists: a tool it does not
// run would answer as a call whose board went away, one it does not know as
// an unknown tool.
TEST_F(ToolServerTest, EveryListedToolRunsAndEveryToolIsListed) {
    std::vector<std::string> listed;
    // Kept in a named variable because the loop below walks an array inside it; iterating straight
    // over the temporary reply could leave the loop with a dangling reference.
    const JSONValue list = handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    for (const JSONValue& tool : *(*list["result"])["tools"]->arrayValue()) {
        listed.push_back(*tool["name"]->stringValue());
    }
    std::vector<std::string> known;
    // Relies on the enum's values running from 0 to toolCount() - 1 without gaps.
    for (std::size_t index = 0; index < MCPToolCatalog::toolCount(); ++index) {
        known.emplace_back(MCPToolCatalog::name(static_cast<MCPToolCatalog::Tool>(index)));
    }
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(known.begin(), known.end()));
    // Sets ignore repeats, so the sizes are compared as well: a tool listed twice would leave the
    // sets equal but make listed one longer.
    EXPECT_EQ(listed.size(), known.size());

    // Without a board every tool answers at once.
    model->current.set(nullptr);
    for (const std::string& name : listed) {
        JSONValue reply = callTool(name, "{}");
        const JSONValue* result = reply["result"];
        ASSERT_NE(result, nullptr) << name << " " << reply.encoded();
        const JSONValue& content = (*(*result)["content"]->arrayValue())[0];
        // A refusal is fine here, as no arguments are given and no board is open. Only the text of
        // a reply dropped unanswered counts as a failure.
        EXPECT_NE(content["text"]->stringValue(), std::string(ToolTexts::boardClosed)) << name;
    }
}

TEST_F(ToolServerTest, TheSessionsAppNamesTheChange) {
    JSONValue opened = handle(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","clientInfo":{"name":"cursor-vscode","version":"1"}}})");
    // Only the one initialize request has been sent, so begin() below must be the session it
    // opened.
    ASSERT_EQ(server->sessions().size(), 1u);
    const std::string session = server->sessions().begin()->first;
    callTool("rename_group", R"({"group":"Photos","name":"Pictures"})", session);
    // The client name from initialize reaches both the snapshot's author and the notice, in its
    // display form and not as it was sent.
    EXPECT_EQ(newestSnapshot()->author, "Cursor");
    EXPECT_EQ(board()->notice.get(), "Cursor renamed “Photos” to “Pictures”. Undo with Ctrl+Z.");
}

// A reply answers once; dropped unanswered, it tells the agent the board went away.
TEST(ToolReplyTest, AnswersExactlyOnce) {
    std::vector<std::optional<MCPToolResult>> answers;
    auto record = [&answers](std::optional<MCPToolResult> result) { answers.push_back(std::move(result)); };
    {
        // The inner scope makes the destructor run before the answers are counted, so an extra
        // answer from there would show up too.
        ToolReply reply(record);
        reply.answer(MCPToolResult::fromJSON(JSONValue::object({{"a", 1}})));
        reply.answer(MCPToolResult::error("second"));
        EXPECT_TRUE(reply.isAnswered());
    }
    { ToolReply unknown(record); unknown.answer(std::nullopt); }
    { ToolReply dropped(record); }
    // One answer from each of the three replies. The second answer and the destructor of the first
    // add nothing, and the empty answer counts as one, so destroying that reply does not add the
    // closed-board error.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], MCPToolResult::fromJSON(JSONValue::object({{"a", 1}})));
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_EQ(answers[2], MCPToolResult::error(std::string(ToolTexts::boardClosed)));
}

TEST(ToolReplyTest, ACallWhoseTaskIsDroppedIsStillAnswered) {
    ToolsFixture f;
    std::vector<std::optional<MCPToolResult>> answers;
    auto record = [&answers](std::optional<MCPToolResult> result) { answers.push_back(std::move(result)); };
    // The loop goes away with the call still queued.
    auto loop = std::make_shared<ManualLoop>();
    auto tools = TesselwickMCPTools::make(*f.model, loop);
    tools->call("list_groups", {}, f.claude, record);
    // The tools were given this loop and could keep it alive, so they are let go first. Destroying
    // the loop then destroys the queued call, and that must produce the answer.
    tools.reset();
    loop.reset();
    // The tools go away before the loop runs the call.
    auto other = TesselwickMCPTools::make(*f.model, f.loop);
    other->call("list_groups", {}, f.claude, record);
    other.reset();
    // Here the queued task does run, but after its tools are gone; it has to answer without using
    // them.
    f.loop->runPending();
    const MCPToolResult closed = MCPToolResult::error(std::string(ToolTexts::boardClosed));
    EXPECT_EQ(answers, (std::vector<std::optional<MCPToolResult>>{closed, closed}));
}

}  // namespace
}  // namespace tesselwick::testing
