/*
 * Checks the setup help for AI apps: their names and titles, the text to paste into an app's
 * settings or a terminal, and the links that install the server. Results are compared with whole
 * expected texts or decoded back to values; the tunnel command is run by a real shell, with a
 * script in the client's place that reports what it received. The expected texts spell out the
 * address, port and bridge path, so they must change together with the constants below.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Core/Persistence/TemporaryFolder.h"
#include "Foundation/Base64.h"
#include "Foundation/JSONValue.h"
#include "MCP/AIAppSetup.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick::testing {
namespace {

const std::string kURL = "http://127.0.0.1:47318/mcp";
const std::string kToken = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";
// The space matters: a snippet that puts this path into a shell command has to quote it.
const std::string kBridge = "/opt/Tesselwick Apps/tesselwick-mcp";
// Handed over beside the address for the snippets that start the bridge, which pass the port in
// its environment; it has to agree with the port in kURL.
constexpr std::int64_t kPort = 47318;

TEST(AIAppSetup, CaseNamesTitlesAndParsing) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"claudeCode", "Claude Code"},
        {"claudeDesktop", "Claude (desktop app)"},
        {"codex", "Codex and ChatGPT (Mac app)"},
        {"chatGPTTunnel", "ChatGPT (web and phone, through OpenAI’s tunnel)"},
        {"cursor", "Cursor"},
        {"vsCode", "VS Code"},
        {"windsurf", "Windsurf"},
        {"other", "Another app"},
    };
    // Fatal, as the loop indexes kAllAIApps by the table's size. Entries are matched by position,
    // so the order is fixed too.
    ASSERT_EQ(kAllAIApps.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        AIApp app = kAllAIApps[index];
        EXPECT_EQ(text(app), expected[index].first);
        EXPECT_EQ(title(app), expected[index].second);
        EXPECT_EQ(parseAIApp(expected[index].first), app);
    }
    // Parsing takes the exact name only: other capitals, a trailing space, a mere beginning and
    // the empty text are refused, with no falling back to AIApp::other.
    for (const char* refused : {"ClaudeCode", "VsCode", "", "cursor ", "claude", "Other"})
        EXPECT_EQ(parseAIApp(refused), std::nullopt) << refused;
}

TEST(AIAppSetup, SnippetsAreWholeGoldenTexts) {
    const std::string bearer = "Bearer " + kToken;
    // The desktop app's snippet and the tunnel's start the bridge, so they carry its path, the
    // token and the port; the rest give the address and a bearer header. The JSON forms differ in
    // small ways that are easy to lose in a change: servers or mcpServers, url or serverUrl, and a
    // type in one alone. Spacing and key order count as well.
    const std::pair<AIApp, std::string> cases[] = {
        {AIApp::claudeCode, "claude mcp add --scope user --transport http tesselwick http://127.0.0.1:47318/mcp "
                            "--header \"Authorization: " + bearer + "\""},
        {AIApp::claudeDesktop, "{\n"
                               "  \"mcpServers\" : {\n"
                               "    \"tesselwick\" : {\n"
                               "      \"command\" : \"/opt/Tesselwick Apps/tesselwick-mcp\",\n"
                               "      \"env\" : {\n"
                               "        \"TESSELWICK_PORT\" : \"47318\",\n"
                               "        \"TESSELWICK_TOKEN\" : \"" + kToken + "\"\n"
                               "      }\n"
                               "    }\n"
                               "  }\n"
                               "}"},
        {AIApp::codex, "[mcp_servers.tesselwick]\n"
                       "url = \"http://127.0.0.1:47318/mcp\"\n"
                       "http_headers = { Authorization = \"" + bearer + "\" }\n"
                       "tool_timeout_sec = 300"},
        {AIApp::chatGPTTunnel, "export OPENAI_TUNNEL_KEY=sk-...\n"
                               "TESSELWICK_TOKEN=" + kToken + " TESSELWICK_PORT=47318 tunnel-client run \\\n"
                               "  --control-plane.tunnel-id tunnel_... \\\n"
                               "  --control-plane.api-key env:OPENAI_TUNNEL_KEY \\\n"
                               "  --mcp.command \"/opt/Tesselwick Apps/tesselwick-mcp\""},
        {AIApp::cursor, "{\n"
                        "  \"mcpServers\" : {\n"
                        "    \"tesselwick\" : {\n"
                        "      \"headers\" : {\n"
                        "        \"Authorization\" : \"" + bearer + "\"\n"
                        "      },\n"
                        "      \"url\" : \"http://127.0.0.1:47318/mcp\"\n"
                        "    }\n"
                        "  }\n"
                        "}"},
        {AIApp::vsCode, "{\n"
                        "  \"servers\" : {\n"
                        "    \"tesselwick\" : {\n"
                        "      \"headers\" : {\n"
                        "        \"Authorization\" : \"" + bearer + "\"\n"
                        "      },\n"
                        "      \"type\" : \"http\",\n"
                        "      \"url\" : \"http://127.0.0.1:47318/mcp\"\n"
                        "    }\n"
                        "  }\n"
                        "}"},
        {AIApp::windsurf, "{\n"
                          "  \"mcpServers\" : {\n"
                          "    \"tesselwick\" : {\n"
                          "      \"headers\" : {\n"
                          "        \"Authorization\" : \"" + bearer + "\"\n"
                          "      },\n"
                          "      \"serverUrl\" : \"http://127.0.0.1:47318/mcp\"\n"
                          "    }\n"
                          "  }\n"
                          "}"},
        {AIApp::other, "URL: http://127.0.0.1:47318/mcp\nHeader: Authorization: " + bearer},
    };
    for (const auto& [app, expected] : cases)
        EXPECT_EQ(snippet(app, kURL, kToken, kBridge, kPort), expected) << text(app);
}

TEST(AIAppSetup, JSONAndTOMLTextsEscapeThroughTheirEncoders) {
    const std::string odd = "/opt/a \"b\\c\"/tesselwick-mcp";
    JSONValue desktop = JSONValue::decode(snippet(AIApp::claudeDesktop, kURL, kToken, odd, kPort));
    EXPECT_EQ(desktop["mcpServers"]->operator[]("tesselwick")->operator[]("command")->stringValue(), odd);
    // A TOML basic string reads JSON's escapes the same way; DEL is escaped too.
    const std::string codex = snippet(AIApp::codex, "http://x/\"y\x7f", kToken, kBridge, kPort);
    EXPECT_NE(codex.find("url = \"http://x/\\\"y\\u007F\"\n"), std::string::npos) << codex;
}

// Runs `script` with /bin/sh and gives what it wrote to standard output.
std::string runShell(const std::string& script) {
    FILE* pipe = popen(script.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    // Appends by count and not as a C string, because the output holds NUL bytes. Reading to the
    // end comes before pclose, so that no output is lost.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, count);
    pclose(pipe);
    return out;
}

// Takes only what a NUL ends: a, NUL, b, NUL gives a and b. Empty pieces are kept, and text after
// the last NUL is dropped.
std::vector<std::string> splitAtNUL(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    return parts;
}

TEST(AIAppSetup, TunnelCommandPassesTheBridgePathThroughTheShellUnchanged) {
    TemporaryFolder folder;
    std::string client = folder.file("tunnel-client");
    // The script prints the token, the port and each argument with a NUL after it, as printf
    // repeats its format. Arguments cannot hold a NUL, while some paths below hold line breaks, so
    // the pieces stay apart. The unnamed stream closes at the end of the statement, so the file is
    // complete before it runs.
    std::ofstream(client) << "#!/bin/sh\nprintf '%s\\0' \"$TESSELWICK_TOKEN\" \"$TESSELWICK_PORT\" \"$@\"\n";
    chmod(client.c_str(), 0755);
    // The script's folder goes first, so that the bare name tunnel-client in the snippet finds it.
    ScopedEnvironment path("PATH", folder.path().string() + ":" + std::getenv("PATH"));

    const std::string paths[] = {
        "/opt/Tesselwick Apps/tesselwick-mcp",
        "/opt/$HOME/tesselwick-mcp",
        "/opt/`id`/tesselwick-mcp",
        "/opt/a \"quoted\" name/tesselwick-mcp",
        "/opt/back\\slash\\/tesselwick-mcp",
        "/opt/it's/tesselwick-mcp",
        "/opt/'''/tesselwick-mcp",
        "/opt/wow!/tesselwick-mcp",
        "/opt/line\nbreak/tesselwick-mcp\n",
        "/opt/all $(id) `id` \" \\ ' ! \n/tesselwick-mcp",
    };
    for (const std::string& bridge : paths) {
        std::string script = snippet(AIApp::chatGPTTunnel, kURL, kToken, bridge, kPort);
        std::vector<std::string> arguments = splitAtNUL(runShell(script));
        // The first two come from the variables set in front of the command, the rest are its
        // arguments. The key is passed as the name of a variable, which the shell must leave
        // unexpanded.
        const std::vector<std::string> expected = {
            kToken, "47318", "run", "--control-plane.tunnel-id", "tunnel_...", "--control-plane.api-key",
            "env:OPENAI_TUNNEL_KEY", "--mcp.command", bridge};
        EXPECT_EQ(arguments, expected) << bridge;
    }
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // An escape takes up three characters, the loop's own step being the third: %7B gives an
        // opening brace. A percent sign with fewer than two characters after it is copied as it
        // is.
        if (text[index] == '%' && index + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(index + 1, 2), nullptr, 16)));
            index += 2;
        } else {
            out.push_back(text[index]);
        }
    }
    return out;
}

TEST(AIAppSetup, InstallLinks) {
    const JSONValue headers = JSONValue::object({{"Authorization", "Bearer " + kToken}});

    // A missing link becomes empty text and fails the prefix check, which is fatal and so also
    // keeps the substr after it within the text.
    std::string vsCode = installLink(AIApp::vsCode, kURL, kToken).value_or("");
    const std::string vsPrefix = "vscode:mcp/install?";
    ASSERT_EQ(vsCode.substr(0, vsPrefix.size()), vsPrefix);
    std::string query = vsCode.substr(vsPrefix.size());
    // Punctuation must be escaped, even the hyphen and underscore of the token, which a URL would
    // allow as they are.
    EXPECT_EQ(query.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::string::npos)
        << query;
    std::string vsJSON = percentDecoded(query);
    EXPECT_EQ(vsJSON.rfind("{\n  \"headers\" : {", 0), 0u) << vsJSON;
    EXPECT_EQ(JSONValue::decode(vsJSON),
              JSONValue::object({{"name", "tesselwick"}, {"type", "http"}, {"url", kURL}, {"headers", headers}}));

    std::string cursor = installLink(AIApp::cursor, kURL, kToken).value_or("");
    const std::string cursorPrefix = "cursor://anysphere.cursor-deeplink/mcp/install?name=tesselwick&config=";
    ASSERT_EQ(cursor.substr(0, cursorPrefix.size()), cursorPrefix);
    // Undone in reverse order: the percent escapes first, since base64 may contain +, / and =,
    // then the base64 itself.
    std::optional<std::string> config = base64Decode(percentDecoded(cursor.substr(cursorPrefix.size())));
    ASSERT_TRUE(config);
    EXPECT_EQ(JSONValue::decode(*config), JSONValue::object({{"url", kURL}, {"headers", headers}}));

    EXPECT_EQ(installLink(AIApp::chatGPTTunnel, kURL, kToken),
              "https://platform.openai.com/settings/organization/tunnels");
    // With the three apps above, these five make up all eight.
    for (AIApp app : {AIApp::claudeCode, AIApp::claudeDesktop, AIApp::codex, AIApp::windsurf, AIApp::other})
        EXPECT_EQ(installLink(app, kURL, kToken), std::nullopt) << text(app);
}

}  // namespace
}  // namespace tesselwick::testing
