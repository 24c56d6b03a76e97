#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/JSONValue.h"
#include "MCP/MCPTool.h"

namespace tesselwick {

class Workspace;

// The extension package that connects the Claude desktop app with one click:
// a ZIP ("Tesselwick.mcpb") of a manifest, the app's icon and a copy of the
// stdio bridge, which the desktop app installs from its own dialog.
namespace ClaudeExtension {

// The outside parties' and the maker's own addresses.
inline constexpr std::string_view kDesktopEntryID = "claude-desktop.desktop";
inline constexpr std::string_view kDownloadAddress = "https://claude.ai/download";
inline constexpr std::string_view kMakerSite = "https://brackmoor.studio";

// A failure with a message for the user. Other failures are the system's
// errors (std::system_error, std::filesystem::filesystem_error), passed on.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string errorDescription() const { return what(); }

    static Failure missingBridge();
    static Failure packagingFailed();
    static Failure notInstalled();
};

// What the package carries from this copy of the app.
struct Bundle {
    std::filesystem::path bridge;  // the tesselwick-mcp program
    std::string iconPNG;           // 512 × 512 PNG bytes; empty when the app has no icon
    std::string version;           // empty reads as "1.0.0"

    // The bridge beside the running program, as both are installed (and built) into one folder.
    static std::filesystem::path bridgeBesideExecutable();
};

JSONValue manifest(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools,
                   std::string_view version);

// Writes the package into a new private folder ("Tesselwick-extension-" and
// a UUID, mode 0700) in the user's runtime folder (else $TMPDIR or /tmp) and
// returns its path. On failure the folder is removed.
std::filesystem::path make(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools,
                           const Bundle& bundle);
// Makes the package and opens it with the Claude desktop app, found by its
// desktop entry; without the app nothing is made.
void install(std::string_view token, std::int64_t port, const std::vector<MCPTool>& tools, const Bundle& bundle,
             Workspace& workspace);

// The package holds the token: at quit the folders this run made go.
void removeMadeFolders();

// Where the work folders go.
std::filesystem::path temporaryRoot();

}  // namespace ClaudeExtension

}  // namespace tesselwick
