/*
 * Builds the text a person pastes into an AI app, or the link they open, to connect it to the
 * tesselwick server. snippet chooses the form by app (a shell command, JSON, TOML or plain lines)
 * and writes the token into it readably; installLink covers three apps and returns nothing for the
 * rest. Both assemble their results from the small builders above them and keep nothing between
 * calls. One table ties each app to its identifier and its title.
 */
#include "MCP/AIAppSetup.h"

#include "Foundation/Base64.h"
#include "Foundation/JSONValue.h"

namespace tesselwick {

namespace {

struct AppNames {
    AIApp app;
    std::string_view text;
    std::string_view title;
};

// names() uses the enum's value as an unchecked index, so the rows must stand in the order of
// AIApp's values, with one for each.
constexpr AppNames kNames[] = {
    {AIApp::claudeCode, "claudeCode", "Claude Code"},
    {AIApp::claudeDesktop, "claudeDesktop", "Claude (desktop app)"},
    {AIApp::codex, "codex", "Codex and ChatGPT (Mac app)"},
    {AIApp::chatGPTTunnel, "chatGPTTunnel", "ChatGPT (web and phone, through OpenAI’s tunnel)"},
    {AIApp::cursor, "cursor", "Cursor"},
    {AIApp::vsCode, "vsCode", "VS Code"},
    {AIApp::windsurf, "windsurf", "Windsurf"},
    {AIApp::other, "other", "Another app"},
};

const AppNames& names(AIApp app) { return kNames[static_cast<std::size_t>(app)]; }

// The JSON people copy: pretty, sorted keys, slashes as they are. The
// objects here hold only texts, so the empty fallback never shows.
std::string json(const JSONValue& object) {
    try {
        return object.prettyEncoded();
    } catch (const JSONEncodeError&) {
        return {};
    }
}

std::string bearer(std::string_view token) { return "Bearer " + std::string(token); }

JSONValue headers(std::string_view token) { return JSONValue::object({{"Authorization", bearer(token)}}); }

// The app's own key around one named entry: server("servers", e) gives {"servers": {"tesselwick":
// e}}.
JSONValue server(std::string_view key, JSONValue entry) {
    return JSONValue::object({{std::string(key), JSONValue::object({{"tesselwick", std::move(entry)}})}});
}

// Between double quotes a POSIX shell still reads $, `, " and \ (and an
// interactive bash reads !), so a path holding any of them goes between
// single quotes, where nothing is read; a single quote itself is closed,
// escaped and reopened.
std::string shellQuoted(std::string_view path) {
    // A single quote alone does not lead to the other branch, as it is an ordinary character
    // between double quotes.
    if (path.find_first_of("$`\"\\!") == std::string_view::npos) return "\"" + std::string(path) + "\"";
    std::string out = "'";
    for (char c : path) {
        if (c == '\'') {
            // So a$b'c comes out as 'a$b'\''c'.
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    return out + "'";
}

// A TOML basic string: JSON's escapes are TOML's, but TOML wants DEL escaped too.
std::string tomlString(std::string_view text) {
    // The JSON encoding brings the surrounding double quotes with it.
    std::string quoted = JSONValue(text).encoded();
    std::string out;
    for (char c : quoted) {
        if (c == '\x7f') {
            out += "\\u007F";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool isLetterOrDigit(unsigned char c) {
    // Plain ranges, as std::isalnum would answer by the current locale.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Every byte other than an ASCII letter or digit as %XX.
std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7F: é in UTF-8 becomes
    // %C3%A9.
    for (unsigned char c : text) {
        if (isLetterOrDigit(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// The key and the tunnel id are placeholders for the person to fill in. The token and port stand
// before the command on its own line, so the shell sets them for that command alone. Each trailing
// backslash joins the next line to it and must stay the last character of its line.
std::string tunnelCommand(std::string_view token, std::string_view bridge, std::int64_t port) {
    return "export OPENAI_TUNNEL_KEY=sk-...\n"
           "TESSELWICK_TOKEN=" + std::string(token) + " TESSELWICK_PORT=" + std::to_string(port) +
           " tunnel-client run \\\n"
           "  --control-plane.tunnel-id tunnel_... \\\n"
           "  --control-plane.api-key env:OPENAI_TUNNEL_KEY \\\n"
           "  --mcp.command " + shellQuoted(bridge);
}

}  // namespace

std::string_view text(AIApp app) { return names(app).text; }

std::optional<AIApp> parseAIApp(std::string_view text) {
    // Matches exactly, case included: "cursor" is found, "Cursor" is not.
    for (const AppNames& entry : kNames)
        if (entry.text == text) return entry.app;
    return std::nullopt;
}

std::string_view title(AIApp app) { return names(app).title; }

std::string snippet(AIApp app, std::string_view url, std::string_view token, std::string_view bridge,
                    std::int64_t port) {
    const std::string address(url);
    switch (app) {
        case AIApp::claudeCode:
            return "claude mcp add --scope user --transport http tesselwick " + address +
                   " --header \"Authorization: " + bearer(token) + "\"";
        // This app is given a command to start, not an address, so url goes unused and the bridge
        // gets the token and port through its environment. The port is turned into text, like the
        // other values.
        case AIApp::claudeDesktop:
            return json(server("mcpServers", JSONValue::object({{"command", bridge},
                                                                {"env", JSONValue::object({
                                                                            {"TESSELWICK_TOKEN", token},
                                                                            {"TESSELWICK_PORT", std::to_string(port)},
                                                                        })}})));
        case AIApp::codex:
            return "[mcp_servers.tesselwick]\nurl = " + tomlString(url) +
                   "\nhttp_headers = { Authorization = " + tomlString(bearer(token)) + " }\ntool_timeout_sec = 300";
        case AIApp::chatGPTTunnel: return tunnelCommand(token, bridge, port);
        case AIApp::cursor:
            return json(server("mcpServers", JSONValue::object({{"url", url}, {"headers", headers(token)}})));
        case AIApp::vsCode:
            return json(
                server("servers", JSONValue::object({{"type", "http"}, {"url", url}, {"headers", headers(token)}})));
        // The same shape as for Cursor, except that the address goes under serverUrl.
        case AIApp::windsurf:
            return json(server("mcpServers", JSONValue::object({{"serverUrl", url}, {"headers", headers(token)}})));
        case AIApp::other: return "URL: " + address + "\nHeader: Authorization: " + bearer(token);
    }
    // Every case above returns, so this serves only a value outside them. With no default in the
    // switch, a compiler can warn about an app added without a case.
    return {};
}

std::optional<std::string> installLink(AIApp app, std::string_view url, std::string_view token) {
    switch (app) {
        case AIApp::chatGPTTunnel:
            // Only a settings page: url and token are not part of this link.
            return "https://" + std::string(AIAppAddresses::kTunnelSettingsHost) + "/settings/organization/tunnels";
        case AIApp::cursor: {
            std::string config = json(JSONValue::object({{"url", url}, {"headers", headers(token)}}));
            // Base64 can hold +, / and =, which have meanings of their own in a query, so it is
            // percent-encoded as well: = becomes %3D. The server's name is a separate parameter
            // here, not part of config.
            return "cursor://" + std::string(AIAppAddresses::kCursorDeepLinkAuthority) +
                   "/mcp/install?name=tesselwick&config=" + percentEncoded(base64Encode(config));
        }
        case AIApp::vsCode:
            // Here the whole query is the JSON itself, percent-encoded without Base64, so the name
            // goes inside the object.
            return "vscode:mcp/install?" +
                   percentEncoded(json(JSONValue::object(
                       {{"name", "tesselwick"}, {"type", "http"}, {"url", url}, {"headers", headers(token)}})));
        default: return std::nullopt;
    }
}

}  // namespace tesselwick
