// The official MCP TypeScript SDK's client against the listener, when node
// and the pinned SDK (scripts/test runs npm ci) are there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "App/MCP/LoopbackService.h"
#include "Support/ScopedEnvironment.h"
#include "Support/ProgramPaths.h"

namespace tesselwick::testing {
namespace {

using json = nlohmann::json;

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    while (std::size_t count = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, count);
    ::pclose(pipe);
    return output;
}

class SDKClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not on PATH";
        if (!std::filesystem::exists(folder / "node_modules/@modelcontextprotocol/sdk/package.json"))
            GTEST_SKIP() << "the MCP SDK is not installed; run npm ci in " << folder;
    }

    // What the client saw, as it printed it.
    std::string runClient() {
        return run("node '" + (folder / "client.mjs").string() + "' " + std::to_string(service.port));
    }

    const std::filesystem::path folder = tesselwick::testing::besideThisProgram(TESSELWICK_SDK_CLIENT_DIR);
    Service service{LoopbackListener::Options{}};
    ScopedEnvironment token{"TESSELWICK_TOKEN", kToken};
};

TEST_F(SDKClientTest, TheSDKClientListsAndCallsTools) {
    std::string output = runClient();

    json seen = json::parse(output, nullptr, false);
    ASSERT_FALSE(seen.is_discarded()) << output;
    ASSERT_FALSE(seen.contains("error")) << output;
    EXPECT_EQ(seen["server"]["name"], "Tesselwick");
    EXPECT_EQ(seen["tools"], json::array({"echo", "fail"}));
    EXPECT_EQ(seen["call"]["isError"], false);
    ASSERT_EQ(service.provider->calls().size(), 1u);
    EXPECT_EQ(service.provider->calls()[0].client.name, "sdk-probe");
}

// The client shows the body of a refusal as its error: a busy service says
// what to do.
TEST_F(SDKClientTest, TheSDKClientShowsThatTheServiceIsBusy) {
    RequestBudget::Hold all(service.budget);
    all.force(RequestBudget::kDefaultLimit);

    json seen = json::parse(runClient(), nullptr, false);

    ASSERT_TRUE(seen.contains("error")) << seen;
    const std::string shown = "Error POSTing to endpoint: Tesselwick is busy. Try again in a moment.";
    EXPECT_NE(seen["error"].get<std::string>().find(shown), std::string::npos) << seen;
    EXPECT_TRUE(service.provider->calls().empty());
}

}  // namespace
}  // namespace tesselwick::testing
