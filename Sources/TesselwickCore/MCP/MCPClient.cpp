/*
 * Turns the name an AI app sent into one label per known family, by searching its lowercased form
 * for each needle in table order.
 */
#include "MCP/MCPClient.h"

#include <array>
#include <string_view>

#include "Foundation/TextOrder.h"
#include "Persistence/SnapshotAuthor.h"

namespace tesselwick {
namespace {

struct Family {
    std::string_view needle;
    std::string_view displayName;
};

// Tried in order; the first needle found in the lowercased name wins.
constexpr std::array<Family, 8> kFamilies = {{
    {"claude", "Claude"},
    {"chatgpt", "ChatGPT"},
    {"codex", "Codex"},
    {"cursor", "Cursor"},
    {"visual studio code", "VS Code"},
    {"vscode", "VS Code"},
    {"windsurf", "Windsurf"},
    {"codeium", "Windsurf"},
}};

}  // namespace

std::string MCPClient::displayName() const {
    std::string lowered = lowercased(name);
    for (const Family& family : kFamilies) {
        // A match anywhere counts: "Visual Studio Code - Insiders" gives "VS Code", and a name
        // holding both "claude" and "vscode" gives "Claude".
        if (lowered.find(family.needle) != std::string::npos) return std::string(family.displayName);
    }
    return name.empty() ? std::string(SnapshotAuthor::unknownAIApp) : name;
}

}  // namespace tesselwick
