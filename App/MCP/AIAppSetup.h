#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// The outside AI apps that the settings' AI Apps pane connects to the local
// MCP endpoint, each with a setup text to copy and, for some, a link that
// installs or opens the setup in that app.
enum class AIApp { claudeCode, claudeDesktop, codex, chatGPTTunnel, cursor, vsCode, windsurf, other };

inline constexpr std::array<AIApp, 8> kAllAIApps = {AIApp::claudeCode,    AIApp::claudeDesktop, AIApp::codex,
                                                    AIApp::chatGPTTunnel, AIApp::cursor,        AIApp::vsCode,
                                                    AIApp::windsurf,      AIApp::other};

// The outside parties' own addresses.
namespace AIAppAddresses {
// The chat provider's platform site, which holds the tunnel settings page.
inline constexpr std::string_view kTunnelSettingsHost = "platform.openai.com";
// The authority of Cursor's "cursor://" deep links.
inline constexpr std::string_view kCursorDeepLinkAuthority = "anysphere.cursor-deeplink";
}  // namespace AIAppAddresses

// The case name, which is also the stored text.
std::string_view text(AIApp app);
// Exactly the eight case names; anything else gives nothing.
std::optional<AIApp> parseAIApp(std::string_view text);
// The name the app picker lists and install failures name.
std::string_view title(AIApp app);

// The text the user copies into the app: `url` is the endpoint's address,
// `bridge` the path of the stdio bridge program.
std::string snippet(AIApp app, std::string_view url, std::string_view token, std::string_view bridge,
                    std::int64_t port);
// A link that installs or opens the setup in the app; nothing for the apps
// without one.
std::optional<std::string> installLink(AIApp app, std::string_view url, std::string_view token);

}  // namespace tesselwick
