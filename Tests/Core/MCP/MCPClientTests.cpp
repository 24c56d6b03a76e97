/*
 * Checks how the name a client reports becomes the name shown for it, and what stands for a client
 * that reported nothing.
 */
#include <gtest/gtest.h>

#include "MCP/MCPClient.h"

namespace tesselwick {
namespace {

TEST(MCPClientTest, DisplayNames) {
    // A name that meets no rule is shown unchanged, as "Zed" is; an empty one gets a general
    // phrase.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"claude-code", "Claude"},
        {"Claude Desktop", "Claude"},
        {"openai-chatgpt", "ChatGPT"},
        {"codex-mcp-client", "Codex"},
        {"Cursor", "Cursor"},
        {"Visual Studio Code", "VS Code"},
        {"vscode-insiders", "VS Code"},
        {"Codeium", "Windsurf"},
        {"windsurf-client", "Windsurf"},
        {"claude via cursor", "Claude"},  // the first rule that holds wins
        {"Zed", "Zed"},
        {"", "An AI app"},
    };
    for (const auto& [name, display] : cases) EXPECT_EQ((MCPClient{name, std::nullopt}).displayName(), display) << name;
}

TEST(MCPClientTest, UnknownHasNoNameAndNoVersion) {
    EXPECT_EQ(MCPClient::unknown(), (MCPClient{"", std::nullopt}));
    // An absent version and an empty one are different values.
    EXPECT_NE(MCPClient::unknown(), (MCPClient{"", ""}));
}

}  // namespace
}  // namespace tesselwick
