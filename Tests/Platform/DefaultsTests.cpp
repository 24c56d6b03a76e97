/*
 * Exercises a key-value store kept in a JSON file: which value types survive, what a damaged or
 * hand-edited file yields, how the file is replaced, and how values read as booleans. Most tests
 * set values through one Defaults and open a second on the same path, since only that shows what
 * reached the disk. Others write the file's text themselves first, because a Defaults is expected
 * to see what was there when it was made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Core/Persistence/TemporaryFolder.h"
#include "Platform/Defaults.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick {
namespace {

using testing::TemporaryFolder;

class DefaultsTest : public ::testing::Test {
protected:
    // Must stay declared before path, which is built from it.
    TemporaryFolder folder;
    std::string path = folder.file("Tesselwick/defaults.json");

    void writeFile(const std::string& file, const std::string& text) {
        // An ofstream does not create missing folders, and the file sits one level below the
        // temporary one.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on file
        // before a Defaults opens it.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string fileText() const {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(DefaultsTest, EveryKindSurvivesTheFile) {
    struct Case {
        const char* key;
        Defaults::Value value;
    };
    // Values picked to expose a lost type: -9007199254740993 has no exact double and would come
    // back as -9007199254740992, 3.0 must not turn into an integer, and "true" and "12" must stay
    // text. The bytes hold a NUL, so their length of 9 is given explicitly: seven characters of
    // JSON, the NUL and 0xff.
    const Case cases[] = {
        {"flag", true},
        {"off", false},
        {"count", std::int64_t{47318}},
        {"negative", std::int64_t{-9007199254740993}},
        {"ratio", 2.5},
        {"whole", 3.0},
        {"text", std::string("true")},
        {"number text", std::string("12")},
        {"empty", std::string()},
        {"bytes", Defaults::Data{std::string("{\"a\":1}\0\xff", 9)}},
        {"empty bytes", Defaults::Data{}},
    };
    {
        Defaults defaults(path);
        for (const Case& c : cases) defaults.set(c.key, c.value);
    }
    // Opened after the writing object is gone, so the values can come only from the file.
    Defaults reread(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Compares the stored alternative as well as the value, so an integer 3 would not pass for
        // 3.0.
        EXPECT_EQ(reread.object(c.key), std::optional<Defaults::Value>(c.value));
    }
    EXPECT_EQ(reread.string("text"), "true");
    // The typed readers do not convert: text is not offered as bytes, nor bytes as text.
    EXPECT_EQ(reread.data("text"), std::nullopt);
    EXPECT_EQ(reread.string("bytes"), std::nullopt);
    EXPECT_EQ(reread.data("bytes"), std::string("{\"a\":1}\0\xff", 9));
    // A double is wrapped in an object under "real", which keeps 3.0 apart from the integer 3; a
    // flag is written bare.
    EXPECT_NE(fileText().find("\"whole\":{\"real\":3"), std::string::npos) << fileText();
    EXPECT_NE(fileText().find("\"flag\":true"), std::string::npos) << fileText();
}

TEST_F(DefaultsTest, AHandWrittenFileKeepsWhatItCanRead) {
    writeFile(path, R"({"port": 8080.5, "count": 3, "name": "x", "flag": false, "big": 1e400,
        "nothing": null, "list": [1], "object": {"a": 1}, "wrapped": {"real": 1, "data": "AA=="},
        "bad data": {"data": "***"}, "real text": {"real": "1"}, "blob": {"data": "AQI="}})");
    // An out-of-range number makes the whole file unreadable, as any JSON error does.
    EXPECT_EQ(Defaults(path).object("count"), std::nullopt);

    // The same content without the out-of-range number, so now the entries are judged one by one.
    writeFile(path, R"({"port": 8080.5, "count": 3, "name": "x", "flag": false,
        "nothing": null, "list": [1], "object": {"a": 1}, "wrapped": {"real": 1, "data": "AA=="},
        "bad data": {"data": "***"}, "real text": {"real": "1"}, "blob": {"data": "AQI="}})");
    Defaults defaults(path);
    // A bare number with a fraction is accepted as a double, though set() writes doubles wrapped.
    EXPECT_EQ(defaults.object("port"), std::optional<Defaults::Value>(8080.5));
    EXPECT_EQ(defaults.object("count"), std::optional<Defaults::Value>(std::int64_t{3}));
    EXPECT_EQ(defaults.object("name"), std::optional<Defaults::Value>(std::string("x")));
    EXPECT_EQ(defaults.object("flag"), std::optional<Defaults::Value>(false));
    // "AQI=" is base64 for the bytes 1 and 2.
    EXPECT_EQ(defaults.data("blob"), std::string("\x01\x02"));
    // Each is valid JSON but no value: a wrapper with two keys, base64 that cannot be decoded and
    // text under "real" are dropped without harm to their neighbours.
    for (const char* key : {"nothing", "list", "object", "wrapped", "bad data", "real text"}) {
        EXPECT_EQ(defaults.object(key), std::nullopt) << key;
    }
}

TEST_F(DefaultsTest, AnUnreadableFileReadsAsEmpty) {
    // Covers text that is no JSON, JSON whose top level is not an object, and an object cut short.
    // The last one names "a", yet nothing is salvaged from it.
    for (const char* text : {"", "not json", "[1, 2]", "{\"a\": 1", "\"text\""}) {
        writeFile(path, text);
        Defaults defaults(path);
        EXPECT_EQ(defaults.object("a"), std::nullopt) << text;
    }
    EXPECT_EQ(Defaults(folder.file("missing/defaults.json")).object("a"), std::nullopt);
}

TEST_F(DefaultsTest, ATemporaryFileLeftByACrashIsIgnored) {
    Defaults(path).set("mcpPort", std::int64_t{5000});
    // Sits beside the real file, with its name as prefix and a different, cut-off port, so reading
    // it by mistake would show.
    writeFile(path + ".Ab12Cd", "{\"mcpPort\": 60");
    Defaults defaults(path);
    EXPECT_EQ(defaults.object("mcpPort"), std::optional<Defaults::Value>(std::int64_t{5000}));
    // Writes the file again while the leftover is there; the port must be carried over from the
    // real file.
    defaults.set("mcpEnabled", true);
    Defaults reread(path);
    EXPECT_EQ(reread.object("mcpPort"), std::optional<Defaults::Value>(std::int64_t{5000}));
    EXPECT_EQ(reread.object("mcpEnabled"), std::optional<Defaults::Value>(true));
}

TEST_F(DefaultsTest, TheFileIsReplacedNeverRewrittenInPlace) {
    Defaults defaults(path);
    defaults.set("a", std::string("first"));
    std::string before = fileText();
    // A reader holding the old file keeps it whole.
    std::ifstream held(path, std::ios::binary);
    struct stat old {};
    ASSERT_EQ(::stat(path.c_str(), &old), 0);

    defaults.set("b", std::string("second"));
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    // A different inode means the path now names another file, not the old one with new contents.
    EXPECT_NE(old.st_ino, now.st_ino);
    std::ostringstream heldText;
    heldText << held.rdbuf();
    EXPECT_EQ(heldText.str(), before);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "Tesselwick"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DefaultsTest, RemoveAndAFailedWriteKeepTheRunConsistent) {
    Defaults defaults(path);
    defaults.set("a", true);
    defaults.set("b", true);
    defaults.remove("a");
    // Removing an absent key must leave the other entries alone.
    defaults.remove("never there");
    EXPECT_EQ(Defaults(path).object("a"), std::nullopt);
    EXPECT_EQ(Defaults(path).object("b"), std::optional<Defaults::Value>(true));

    // A not-finite double cannot be written as JSON and is refused.
    defaults.set("b", std::nan(""));
    // The refused value leaves the earlier true in place instead of clearing the key.
    EXPECT_EQ(defaults.object("b"), std::optional<Defaults::Value>(true));

    // Its folder is a regular file: nothing can be written, the run keeps the value.
    writeFile(folder.file("blocked"), "");
    Defaults blocked(folder.file("blocked/defaults.json"));
    blocked.set("a", std::int64_t{1});
    // Asks the same object, not a reopened one, as the value exists only in memory.
    EXPECT_EQ(blocked.object("a"), std::optional<Defaults::Value>(std::int64_t{1}));
}

TEST_F(DefaultsTest, BoolReading) {
    struct Case {
        std::optional<Defaults::Value> value;
        bool expected;
    };
    // Numbers are true when nonzero. Text is true for these spellings of yes and true in either
    // case, or when a nonzero digit follows optional spaces and tabs, one sign and leading zeros:
    // "  \t+0007" reaches the 7, while "0.5" stops at the point and "+-1" at the second sign. A
    // leading newline is not skipped, and bytes do not count even when they hold "1".
    const Case cases[] = {
        {std::nullopt, false},
        {true, true},
        {false, false},
        {std::int64_t{0}, false},
        {std::int64_t{-3}, true},
        {0.0, false},
        {0.25, true},
        {std::string("YES"), true},
        {std::string("yes"), true},
        {std::string("true"), true},
        {std::string("True"), true},
        {std::string("  \t+0007"), true},
        {std::string("-1"), true},
        {std::string("0"), false},
        {std::string("000"), false},
        {std::string("0.5"), false},
        {std::string("no"), false},
        {std::string("false"), false},
        {std::string(""), false},
        {std::string(" x1"), false},
        {std::string("\ntrue"), false},
        {std::string("+-1"), false},
        {Defaults::Data{"1"}, false},
    };
    Defaults defaults(path);
    for (const Case& c : cases) {
        if (c.value) {
            defaults.set("key", *c.value);
        } else {
            // The cases share one key, so the case without a value has to remove it or it would
            // read what an earlier case left.
            defaults.remove("key");
        }
        EXPECT_EQ(defaults.boolReading("key"), c.expected) << ::testing::PrintToString(c.value);
    }
}

TEST(DefaultsPathTest, FollowsXDGConfigHome) {
    {
        // An absolute value is used as the base folder; the block ends its scope before the next
        // case sets the same variable.
        testing::ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/config-here");
        EXPECT_EQ(Defaults::defaultPath(), "/tmp/config-here/Tesselwick/defaults.json");
    }
    testing::ScopedEnvironment home("HOME", "/home/someone");
    // A relative value is ignored, as the XDG rules ask, and the path falls back to .config under
    // HOME, which is set above so the result does not depend on the machine.
    testing::ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(Defaults::defaultPath(), "/home/someone/.config/Tesselwick/defaults.json");
}

}  // namespace
}  // namespace tesselwick
