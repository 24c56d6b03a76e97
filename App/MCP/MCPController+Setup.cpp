/*
 * Builds the setup text for an AI app and carries out its installation, both from the current
 * token, port and bridge path. Claude Desktop gets an extension package, while other apps get a
 * link opened through the workspace. Without a token neither does anything.
 */
#include "MCP/AIAppSetup.h"
#include "MCP/ClaudeExtension.h"
#include "MCP/MCPController.h"
#include "MCP/MCPToolCatalog.h"

#ifndef TESSELWICK_VERSION
#define TESSELWICK_VERSION ""
#endif

namespace tesselwick {

std::filesystem::path MCPController::bridgePath() const {
    return services_.bridge.empty() ? ClaudeExtension::Bundle::bridgeBesideExecutable() : services_.bridge;
}

std::string MCPController::snippet(AIApp app) const {
    const std::string& current = token.get();
    if (current.empty()) return {};
    return tesselwick::snippet(app, url(), current, bridgePath().string(), services_.port());
}

void MCPController::install(AIApp app) {
    const std::string current = token.get();
    if (current.empty()) return;
    if (!services_.workspace) throw ClaudeExtension::Failure(std::string(title(app)) + " isn’t installed.");
    if (app == AIApp::claudeDesktop) {
        ClaudeExtension::Bundle bundle{bridgePath(), services_.iconPNG ? services_.iconPNG() : std::string(),
                                       TESSELWICK_VERSION};
        ClaudeExtension::install(current, services_.port(), MCPToolCatalog::catalog(), bundle, *services_.workspace);
        return;
    }
    std::optional<std::string> link = installLink(app, url(), current);
    // An app that has no install link is passed over silently; only a link the workspace cannot
    // open is reported as a missing app.
    if (!link) return;
    if (!services_.workspace->openLink(*link))
        throw ClaudeExtension::Failure(std::string(title(app)) + " isn’t installed.");
}

}  // namespace tesselwick
