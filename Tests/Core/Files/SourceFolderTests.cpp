/*
 * Checks how a SourceFolder decides whether a path lies inside it, how it derives its name, and
 * how it goes to JSON and back. The JSON tests pass through the encoded text as well as the
 * JSONValue, so both steps are covered.
 */
#include <gtest/gtest.h>

#include "Files/SourceFolder.h"

using namespace tesselwick;

namespace {

SourceFolder folderAt(std::string path, bool includeSubfolders) {
    return SourceFolder{UUID::random(), std::move(path), std::nullopt, includeSubfolders};
}

}  // namespace

TEST(SourceFolderTest, ContainsOnlyPathsBelowTheFolder) {
    struct Case {
        std::string candidate;
        bool withSubfolders;
        bool withoutSubfolders;
    };
    // Each candidate has one answer per mode. "/a/bc.txt" begins with the text "/a/b" but not at a
    // slash, so it is outside, and the folder does not contain itself. "c/d.txt" goes one level
    // deeper and so needs subfolders.
    const Case cases[] = {
        {"/a/b/c.txt", true, true},
        {"/a/bc.txt", false, false},
        {"/a/b", false, false},
        {"/a/b/", true, true},  // the empty rest names no deeper entry
        {"/a/b/c/d.txt", true, false},
        {"/a/bb/c.txt", false, false},
        {"/x/a/b/c.txt", false, false},
    };
    // A trailing slash on the folder's own path must not change an answer.
    for (std::string root : {"/a/b", "/a/b/"}) {
        for (const auto& c : cases) {
            EXPECT_EQ(folderAt(root, true).contains(c.candidate), c.withSubfolders)
                << root << " " << c.candidate;
            EXPECT_EQ(folderAt(root, false).contains(c.candidate), c.withoutSubfolders)
                << root << " " << c.candidate;
        }
    }
}

TEST(SourceFolderTest, NameIsTheLastComponent) {
    EXPECT_EQ(folderAt("/Users/me/Photos", true).name(), "Photos");
    EXPECT_EQ(folderAt("/Users/me/Photos/", true).name(), "Photos");
    // The root has no last component, so its path serves as the name.
    EXPECT_EQ(folderAt("/", true).name(), "/");
}

TEST(SourceFolderTest, JSONRoundTripKeepsEveryField) {
    // The length 7 is needed because the bytes start with a NUL. The literal is split since the
    // "b" of "book" would otherwise be read as part of the hex escape.
    SourceFolder folder{UUID::random(), "/home/me/Pictures", std::string("\x00\x01\xff" "book", 7), false};
    JSONValue json = folder.json();
    EXPECT_EQ(*json["id"]->stringValue(), folder.id.text());
    EXPECT_EQ(*json["bookmark"]->stringValue(), "AAH/Ym9vaw==");
    EXPECT_EQ(SourceFolder::fromJSON(JSONValue::decode(json.encoded())), folder);
}

TEST(SourceFolderTest, AbsentBookmarkIsLeftOutAndReadsAsAbsent) {
    SourceFolder folder = folderAt("/a", true);
    EXPECT_EQ(folder.json()["bookmark"], nullptr);
    // A null bookmark counts as absent, the unknown key "extra" is ignored, and a lower-case id is
    // read but written back in capitals.
    auto decoded = SourceFolder::fromJSON(JSONValue::decode(
        R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","path":"/a","includeSubfolders":true,"bookmark":null,"extra":1})"));
    EXPECT_FALSE(decoded.bookmark.has_value());
    EXPECT_EQ(decoded.id.text(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_TRUE(decoded.includeSubfolders);
}

TEST(SourceFolderTest, MissingOrBadRequiredKeysFailToDecode) {
    // Three texts each lack one required key; the others hold a bad id, a string for a boolean, a
    // bookmark that is not Base64, and an array in place of an object. An optional key must still
    // be valid when present.
    const char* bad[] = {
        R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/a"})",
        R"({"path":"/a","includeSubfolders":true})",
        R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","includeSubfolders":true})",
        R"({"id":"not-a-uuid","path":"/a","includeSubfolders":true})",
        R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/a","includeSubfolders":"yes"})",
        R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/a","includeSubfolders":true,"bookmark":"%%"})",
        R"([1,2])",
    };
    for (const char* text : bad) {
        EXPECT_THROW(SourceFolder::fromJSON(JSONValue::decode(text)), JSONDecodeError) << text;
    }
}
