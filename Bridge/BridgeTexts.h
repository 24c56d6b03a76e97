// The bridge's own texts, in one place so that the program and its tests share them.
#pragma once

namespace tesselwick::BridgeTexts {

inline constexpr const char* missingToken =
    "tesselwick-mcp: set TESSELWICK_TOKEN to the token from Tesselwick Settings > AI Apps.\n";
// A line break in the token would split the Authorization header and let the
// token's text add headers of its own, so such a token is refused.
inline constexpr const char* tokenWithLineBreak =
    "tesselwick-mcp: the token holds a line break. Copy it again from Tesselwick Settings > AI Apps.\n";

inline constexpr const char* notReachable =
    "Tesselwick isn’t open, or AI Apps is off in its Settings. Open Tesselwick and turn on Settings > AI Apps.";
inline constexpr const char* tokenRefused =
    "Tesselwick didn’t accept this setup’s token. Set Tesselwick up again from its Settings > AI Apps.";
inline constexpr const char* busy = "Tesselwick is busy; try again.";
inline constexpr const char* timedOut = "Tesselwick didn’t answer in time.";
inline constexpr const char* unexpectedStatusPrefix = "Tesselwick couldn’t answer (HTTP ";
inline constexpr const char* unexpectedStatusSuffix = ").";

}  // namespace tesselwick::BridgeTexts
