/*
 * Checks what the MCP controller gives other AI apps to connect with: config snippets, install
 * links and a packaged extension. A fixture builds the controller over a fake workspace, an
 * in-memory secret store and fixed settings. No test starts the service; each sets the published
 * token directly, or leaves it empty, and then calls the controller. Results are compared with the
 * free functions that build the same text, or read from the workspace's recorded calls and the
 * runtime folder.
 */
#include <gtest/gtest.h>

#include "App/Model/FakePorts.h"
#include "ExtensionFixture.h"
#include "MCP/AIAppSetup.h"
#include "MCP/MCPController.h"
#include "MCP/MCPToolCatalog.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::testing {
namespace {

// 43 characters (26 + 10 + 2 + 5), the length a well-formed token has, with both - and _ from the
// url alphabet.
const std::string kSetupToken = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";

struct SetupFixture : ExtensionFixture {
    ManualLoop loop;
    ManualWorkers workers;
    FakeSystemLog log;
    TemporaryFolder data;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<MCPController> controller;

    SetupFixture() {
        // Filled by position: the three lambdas are the port setting, the enabled switch, off
        // here, and the tool provider, null here.
        MCPController::Services services{loop,
                                         workers,
                                         std::make_shared<InMemorySecretStore>(),
                                         data.path(),
                                         log,
                                         [] { return std::int64_t(47318); },
                                         [] { return false; },
                                         [] { return std::shared_ptr<MCPToolProvider>(); }};
        services.workspace = workspace;
        services.iconPNG = [] { return std::string("icon bytes"); };
        services.bridge = bundle.bridge;
        controller = MCPController::make(std::move(services));
    }
    // One test has already called shutdown by the time this runs, so a second call must be
    // accepted.
    ~SetupFixture() { controller->shutdown(); }
};

// The expected text comes from the free snippet function, so this pins which values the controller
// passes on, not the wording.
TEST(MCPControllerSetup, SnippetsUseTheControllersAddressTokenBridgeAndPort) {
    SetupFixture fixture;
    for (AIApp app : kAllAIApps) EXPECT_EQ(fixture.controller->snippet(app), "") << "no token yet: " << text(app);
    fixture.controller->token.set(kSetupToken);
    for (AIApp app : kAllAIApps)
        EXPECT_EQ(fixture.controller->snippet(app),
                  snippet(app, "http://127.0.0.1:47318/mcp", kSetupToken, fixture.bundle.bridge.string(), 47318))
            << text(app);
}

TEST(MCPControllerSetup, InstallOpensLinksOrThePackage) {
    struct Case {
        AIApp app;
        // For a link, the workspace turns it down; for Claude, the desktop entry is missing.
        bool refused;
        // Stays "" when install throws no Failure.
        std::string message;
        std::string call;  // the workspace call's start, "" for none
    };
    const Case cases[] = {
        {AIApp::cursor, false, "", "link cursor://anysphere.cursor-deeplink/mcp/install?name=tesselwick&config="},
        {AIApp::cursor, true, "Cursor isn’t installed.", "link cursor://"},
        {AIApp::vsCode, true, "VS Code isn’t installed.", "link vscode:mcp/install?"},
        {AIApp::chatGPTTunnel, true, "ChatGPT (web and phone, through OpenAI’s tunnel) isn’t installed.",
         "link https://platform.openai.com/settings/organization/tunnels"},
        {AIApp::codex, false, "", ""},
        {AIApp::other, false, "", ""},
        {AIApp::claudeDesktop, false, "", "open "},
        {AIApp::claudeDesktop, true, "Claude isn’t installed. Get it from https://claude.ai/download, then try again.",
         ""},
    };
    for (const Case& c : cases) {
        SetupFixture fixture;
        fixture.controller->token.set(kSetupToken);
        if (!c.refused) fixture.workspace->installed.insert("claude-desktop.desktop");
        // value_or covers an app for which installLink gives nothing; Claude's refusal comes from
        // the entry not inserted above.
        if (c.refused)
            fixture.workspace->refuses.insert(installLink(c.app, fixture.controller->url(), kSetupToken).value_or(""));
        std::string message;
        try {
            fixture.controller->install(c.app);
        } catch (const ClaudeExtension::Failure& failure) {
            message = failure.errorDescription();
        }
        EXPECT_EQ(message, c.message) << text(c.app);
        if (c.call.empty()) {
            EXPECT_TRUE(fixture.workspace->calls.empty()) << text(c.app);
        } else {
            // ASSERT, because the next line reads calls[0]. There rfind from position 0 matches
            // only a prefix, so the rest of the link is not compared.
            ASSERT_EQ(fixture.workspace->calls.size(), 1u) << text(c.app);
            EXPECT_EQ(fixture.workspace->calls[0].rfind(c.call, 0), 0u) << fixture.workspace->calls[0];
        }
        ClaudeExtension::removeMadeFolders();
    }
}

TEST(MCPControllerSetup, ThePackageCarriesTheCatalogTokenPortAndIcon) {
    SetupFixture fixture;
    fixture.controller->token.set(kSetupToken);
    fixture.workspace->installed.insert("claude-desktop.desktop");
    fixture.controller->install(AIApp::claudeDesktop);
    // The package folder is found by listing, so the test does not depend on its name.
    std::vector<std::string> made = namesIn(fixture.runtime.path());
    ASSERT_EQ(made.size(), 1u);
    std::vector<ArchivedFile> files = readArchive(fixture.runtime.path() / made[0] / "Tesselwick.mcpb");
    ASSERT_EQ(files.size(), 3u);
    JSONValue manifest = JSONValue::decode(files[0].bytes);
    // The last argument is the version, left empty because that field is dropped from both sides
    // below.
    JSONValue expected = ClaudeExtension::manifest(kSetupToken, 47318, MCPToolCatalog::catalog(), "");
    // The version is the build's own.
    ASSERT_TRUE(manifest["version"] && manifest["version"]->stringValue());
    manifest.mutableObject()->erase("version");
    expected.mutableObject()->erase("version");
    EXPECT_EQ(manifest, expected);
    // Spelled out although the comparison above covers it: expected comes from
    // ClaudeExtension::manifest, so a renamed field could change both sides alike.
    EXPECT_EQ(manifest["user_config"]->operator[]("token")->operator[]("default")->stringValue(), kSetupToken);
    EXPECT_EQ(files[1].bytes, "icon bytes");
    // Quit takes the package and its token away.
    fixture.controller->shutdown();
    EXPECT_TRUE(namesIn(fixture.runtime.path()).empty());
}

TEST(MCPControllerSetup, NothingIsInstalledBeforeThereIsAToken) {
    SetupFixture fixture;
    // With Claude present, a missing app cannot be what holds the install back.
    fixture.workspace->installed.insert("claude-desktop.desktop");
    // An exception here would fail the test, so without a token install has to return quietly.
    for (AIApp app : kAllAIApps) fixture.controller->install(app);
    EXPECT_TRUE(fixture.workspace->calls.empty());
    EXPECT_TRUE(namesIn(fixture.runtime.path()).empty());
}

}  // namespace
}  // namespace tesselwick::testing
