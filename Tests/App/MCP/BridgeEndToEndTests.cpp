// The built tesselwick-mcp relays standard input to the app's listener.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "App/MCP/LoopbackService.h"
#include "Bridge/BridgeProcess.h"
#include "BridgeTexts.h"

namespace tesselwick::testing {
namespace {

using json = nlohmann::json;

// A line that is not JSON, a blank one included, makes json::parse throw and so fails the test; a
// line break at the end of the output adds no entry.
std::vector<json> jsonLines(const std::string& output) {
    std::vector<json> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) lines.push_back(json::parse(line));
    return lines;
}

TEST(BridgeEndToEndTest, TheBridgeTalksToTheListener) {
    Service service{LoopbackListener::Options{}};
    std::map<std::string, std::string> environment = {{"TESSELWICK_TOKEN", kToken},
                                                      {"TESSELWICK_PORT", std::to_string(service.port)}};
    // One message at a time: the bridge relays concurrently, and the call
    // must find the session that initialize opened.
    BridgeProcess bridge({}, environment);
    std::vector<json> lines;
    for (const char* message : {kInitialize, kListTools, kCallEcho}) {
        bridge.send(std::string(message) + "\n");
        // Waiting for the reply before the next send is what keeps the messages in order. A
        // missing reply ends the test, so the three entries read below exist.
        auto line = bridge.readLine();
        ASSERT_TRUE(line) << message;
        lines.push_back(json::parse(*line));
    }
    // Gives the output left over after the lines already read, so a stray extra line would show up
    // here.
    auto outcome = bridge.finish();

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.output, "") << "nothing beyond one line per message";
    // A reply that lacks a member reads as null through this operator, so it fails the comparison.
    EXPECT_EQ(lines[0]["id"], 1);
    EXPECT_EQ(lines[0]["result"]["serverInfo"]["name"], "Tesselwick");
    EXPECT_EQ(lines[1]["result"]["tools"][0]["name"], "echo");
    EXPECT_EQ(lines[2]["id"], 3);
    EXPECT_EQ(lines[2]["result"]["isError"], false);
    // The call ran in the session that the bridge's initialize opened.
    ASSERT_EQ(service.provider->calls().size(), 1u);
    EXPECT_EQ(service.provider->calls()[0].client.name, "probe");
}

TEST(BridgeEndToEndTest, AWrongTokenGetsTheBridgesRefusal) {
    Service service{LoopbackListener::Options{}};
    std::map<std::string, std::string> environment = {{"TESSELWICK_TOKEN", "not-the-token"},
                                                      {"TESSELWICK_PORT", std::to_string(service.port)}};

    // The request goes out alone, with no initialize before it, so the refusal has to answer it
    // directly: the error bears this request's id, 2, and the bridge's own wording.
    auto outcome = BridgeProcess::run({}, environment, std::string(kListTools) + "\n");

    auto lines = jsonLines(outcome.output);
    ASSERT_EQ(lines.size(), 1u) << outcome.output;
    EXPECT_EQ(lines[0]["id"], 2);
    EXPECT_EQ(lines[0]["error"]["message"], BridgeTexts::tokenRefused);
}

}  // namespace
}  // namespace tesselwick::testing
