/*
 * Checks how the Claude extension package is built, handed to the desktop app, and cleaned up
 * again. Apart from the last test, the tests work through an ExtensionFixture, which points
 * XDG_RUNTIME_DIR at a private folder, so whatever make() and install() leave on disk can be
 * listed there. A package is read back with readArchive and its manifest compared with the one
 * expectedManifest spells out. Failure cases compare error messages and then the runtime folder,
 * because a failed call must not leave a folder behind.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "App/Model/FakePorts.h"
#include "ExtensionFixture.h"
#include "Foundation/UUID.h"

namespace tesselwick::testing {
namespace {

// The third text of a tool is what the manifest gives as its description. The second text, the
// schema and the two flags do not appear there.
const std::vector<MCPTool> kTools = {
    {"list_boards", "List boards", "Lists the boards.", JSONValue::object({{"type", "object"}}), true, false},
    {"convert_files", "Convert", "Converts files.", JSONValue::object({{"type", "object"}}), false, false},
};

// Written out in full instead of being derived from the code under test, so a change to a text or
// a key shows up as a difference. Only the version varies: the token, the port and the tool
// entries are fixed, so tests that compare with it must pass "the-token", 47318 and kTools to
// make().
JSONValue expectedManifest(const std::string& version) {
    return JSONValue::object({
        {"manifest_version", "0.3"},
        {"name", "tesselwick"},
        {"display_name", "Tesselwick"},
        {"version", version},
        {"description", "Find files and organize your Tesselwick boards. Tesselwick must be open, with Settings > AI "
                        "Apps turned on."},
        {"author", JSONValue::object({{"name", "Brackmoor Studio"}, {"url", "https://brackmoor.studio"}})},
        {"homepage", "https://brackmoor.studio"},
        {"icon", "icon.png"},
        {"server", JSONValue::object({
                       {"type", "binary"},
                       {"entry_point", "server/tesselwick-mcp"},
                       {"mcp_config", JSONValue::object({
                                          {"command", "${__dirname}/server/tesselwick-mcp"},
                                          {"args", JSONValue::Array{}},
                                          {"env", JSONValue::object({{"TESSELWICK_TOKEN", "${user_config.token}"},
                                                                     {"TESSELWICK_PORT", "47318"}})},
                                      })},
                   })},
        {"tools",
         JSONValue::array({JSONValue::object({{"name", "list_boards"}, {"description", "Lists the boards."}}),
                           JSONValue::object({{"name", "convert_files"}, {"description", "Converts files."}})})},
        {"user_config", JSONValue::object({{"token", JSONValue::object({
                                                         {"type", "string"},
                                                         {"title", "Tesselwick token"},
                                                         {"description", "From Tesselwick Settings > AI Apps. Filled "
                                                                         "in for you."},
                                                         {"sensitive", true},
                                                         {"required", true},
                                                         {"default", "the-token"},
                                                     })}})},
        {"compatibility", JSONValue::object({{"platforms", JSONValue::array({"linux"})}})},
    });
}

TEST(ClaudeExtension, PackageHoldsManifestIconAndBridgeAtItsRoot) {
    ExtensionFixture fixture;
    std::filesystem::path package = ClaudeExtension::make("the-token", 47318, kTools, fixture.bundle);

    std::filesystem::path folder = package.parent_path();
    EXPECT_EQ(package.filename(), "Tesselwick.mcpb");
    EXPECT_EQ(folder.parent_path(), fixture.runtime.path());
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // name begins with the prefix.
    EXPECT_EQ(folder.filename().string().rfind("Tesselwick-extension-", 0), 0u);
    // An upper-case, hyphenated UUID follows.
    std::optional<UUID> id = UUID::parse(folder.filename().string().substr(21));
    // The prefix is 21 characters long, so the parsed text is everything after it. The test has to
    // stop here when parsing fails, since the next check reads the value.
    ASSERT_TRUE(id) << folder;
    // Comparing with the UUID's own text fixes the exact spelling of the name, not merely that it
    // can be parsed.
    EXPECT_EQ(folder.filename().string(), "Tesselwick-extension-" + id->text());
    // The manifest inside carries the token, so the folder and the package are open to their owner
    // alone.
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(package), 0600u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Tesselwick.mcpb"});

    std::vector<ArchivedFile> files = readArchive(package);
    // Stops the test before the entries are indexed below.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], (ArchivedFile{"manifest.json", true, 0644, expectedManifest("2.3.4").prettyEncoded()}));
    EXPECT_EQ(files[1], (ArchivedFile{"icon.png", true, 0644, fixture.bundle.iconPNG}));
    // The execute bits matter here: the manifest's command runs this entry directly.
    EXPECT_EQ(files[2], (ArchivedFile{"server/tesselwick-mcp", true, 0755, fixture.bridgeBytes}));
    // The byte comparison above fixes the layout of the text. This one shows that the text also
    // decodes to the same value.
    EXPECT_EQ(JSONValue::decode(files[0].bytes), expectedManifest("2.3.4"));
}

TEST(ClaudeExtension, WithoutIconOrVersion) {
    ExtensionFixture fixture;
    // An empty icon means no icon entry at all, not an empty one, so the bridge moves up from the
    // third place to the second.
    fixture.bundle.iconPNG.clear();
    fixture.bundle.version.clear();
    std::vector<ArchivedFile> files = readArchive(ClaudeExtension::make("the-token", 47318, kTools, fixture.bundle));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "manifest.json");
    EXPECT_EQ(files[1].name, "server/tesselwick-mcp");
    // The manifest still names the icon, and the version falls back.
    EXPECT_EQ(JSONValue::decode(files[0].bytes), expectedManifest("1.0.0"));
}

TEST(ClaudeExtension, EachCallMakesItsOwnFolderAndQuitRemovesThem) {
    ExtensionFixture fixture;
    // A folder that make() did not create, to show that the removal spares its neighbours.
    std::filesystem::create_directory(fixture.runtime.path() / "someone-else");
    std::filesystem::path first = ClaudeExtension::make("a", 1024, kTools, fixture.bundle);
    std::filesystem::path second = ClaudeExtension::make("b", 1025, kTools, fixture.bundle);
    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    // No paths are passed in, so the one call has to know both folders from the earlier calls.
    ClaudeExtension::removeMadeFolders();
    EXPECT_EQ(namesIn(fixture.runtime.path()), std::vector<std::string>{"someone-else"});
}

TEST(ClaudeExtension, FailuresLeaveNothingBehind) {
    const std::string missing = "This copy of Tesselwick is missing its Claude helper. Reinstall Tesselwick.";
    struct Case {
        const char* name;
        std::function<void(ExtensionFixture&)> arrange;
        std::string message;  // empty: the system's error
    };
    // The first three cases spoil the bridge in different ways and share one message. The last
    // makes XDG_RUNTIME_DIR name a regular file, below which no folder can be created, so a
    // std::system_error is expected instead of a Failure.
    const Case cases[] = {
        {"no bridge", [](ExtensionFixture& f) { std::filesystem::remove(f.bundle.bridge); }, missing},
        {"bridge not executable", [](ExtensionFixture& f) { chmod(f.bundle.bridge.c_str(), 0644); }, missing},
        {"bridge is a folder",
         [](ExtensionFixture& f) {
             // A new folder normally has execute permission, so a check of that bit alone would
             // take it for a program.
             std::filesystem::remove(f.bundle.bridge);
             std::filesystem::create_directory(f.bundle.bridge);
         },
         missing},
        {"runtime folder is a file",
         [](ExtensionFixture& f) {
             std::filesystem::path file = f.runtime.path() / "file";
             std::ofstream(file) << "x";
             // The fixture has already set this variable; the final 1 makes setenv replace that
             // value.
             setenv("XDG_RUNTIME_DIR", file.c_str(), 1);
         },
         ""},
    };
    for (const Case& c : cases) {
        ExtensionFixture fixture;
        c.arrange(fixture);
        // Listed after arrange, because the last case puts a file of its own into the folder.
        std::vector<std::string> before = namesIn(fixture.runtime.path());
        try {
            ClaudeExtension::make("t", 47318, kTools, fixture.bundle);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": made a package";
        } catch (const ClaudeExtension::Failure& failure) {
            EXPECT_EQ(failure.errorDescription(), c.message) << c.name;
        } catch (const std::system_error& error) {
            // A system error is right only for the case with an empty message. Its own text is
            // printed but not compared.
            EXPECT_EQ(c.message, "") << c.name << ": " << error.what();
        }
        EXPECT_EQ(namesIn(fixture.runtime.path()), before) << c.name;
    }
}

TEST(ClaudeExtension, AFullDiskFailsPackagingAndRemovesTheFolder) {
    ExtensionFixture fixture;
    // Writes past the file size limit fail as they do on a full disk.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with an error that
    // the packaging code can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. A process without privileges cannot raise its hard limit
    // again, so lowering that one would make the restore below fail.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // Stays empty if make() succeeds, and then the comparison below fails.
    std::string message;
    try {
        ClaudeExtension::make("t", 47318, kTools, fixture.bundle);
    } catch (const ClaudeExtension::Failure& failure) {
        message = failure.errorDescription();
    }
    // Put back before the checks, because the limit applies to the whole process, including a
    // report the test runner may be writing to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Couldn’t package the extension for Claude.");
    EXPECT_TRUE(namesIn(fixture.runtime.path()).empty());
}

TEST(ClaudeExtension, InstallOpensThePackageWithTheDesktopApp) {
    const std::string notInstalled = "Claude isn’t installed. Get it from https://claude.ai/download, then try again.";
    struct Case {
        const char* name;
        bool installed;
        bool bridge;
        bool launches;
        std::string message;  // empty: opened
    };
    // The second case lacks both the app and the bridge and expects the app's message, which fixes
    // the order of the two checks. The last has an app that is present but fails to launch, and
    // the user is told the same as when it is absent.
    const Case cases[] = {
        {"opened", true, true, true, ""},
        {"no app, no bridge: the app's message first", false, false, true, notInstalled},
        {"no app", false, true, true, notInstalled},
        {"app but no bridge", true, false, true,
         "This copy of Tesselwick is missing its Claude helper. Reinstall Tesselwick."},
        {"app that cannot be started", true, true, false, notInstalled},
    };
    for (const Case& c : cases) {
        ExtensionFixture fixture;
        FakeWorkspace workspace;
        if (c.installed) workspace.installed.insert("claude-desktop.desktop");
        if (!c.launches) workspace.refuses.insert("claude-desktop.desktop");
        if (!c.bridge) std::filesystem::remove(fixture.bundle.bridge);
        std::string message;
        try {
            ClaudeExtension::install("t", 47318, kTools, fixture.bundle, workspace);
        } catch (const ClaudeExtension::Failure& failure) {
            message = failure.errorDescription();
        }
        EXPECT_EQ(message, c.message) << c.name;
        std::vector<std::string> made = namesIn(fixture.runtime.path());
        // After a success the one made folder has to stay, because the app was given the path of
        // the package inside it. After a failure nothing may remain, even when the launch itself
        // was what failed.
        if (c.message.empty()) {
            ASSERT_EQ(made.size(), 1u) << c.name;
            std::filesystem::path package = fixture.runtime.path() / made[0] / "Tesselwick.mcpb";
            // Comparing the whole list also shows that the workspace recorded no other call.
            EXPECT_EQ(workspace.calls,
                      std::vector<std::string>{"open " + package.string() + " with claude-desktop.desktop"});
        } else {
            EXPECT_TRUE(made.empty()) << c.name;
        }
        // Clears the folder of an opened case before the next one starts with a new fixture.
        ClaudeExtension::removeMadeFolders();
    }
}

TEST(ClaudeExtension, TemporaryRootPrefersTheRuntimeFolder) {
    struct Case {
        const char* runtime;
        const char* tmpdir;
        const char* expected;
    };
    // An empty or relative XDG_RUNTIME_DIR is passed over for TMPDIR: "relative" with "/var/tmp"
    // gives "/var/tmp". With both empty the result is "/tmp".
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000"},
        {"", "/var/tmp", "/var/tmp"},
        {"relative", "/var/tmp", "/var/tmp"},
        {"", "", "/tmp"},
    };
    for (const Case& c : cases) {
        // Both variables are set for each case, so the values the test process started with cannot
        // decide the outcome.
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(ClaudeExtension::temporaryRoot(), c.expected) << c.runtime << " " << c.tmpdir;
    }
}

}  // namespace
}  // namespace tesselwick::testing
