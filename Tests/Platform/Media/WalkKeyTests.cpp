#include <gtest/gtest.h>

#include "Platform/WalkKey.h"

using namespace tesselwick;

namespace {

// Paths in the order a walk of "/" meets them: names in plain text order at
// every level, a folder's entries right after it, raw bytes breaking ties.
const char* const kWalkOrder[] = {
    "/a",          "/a/B",         "/a/b",           "/a/b/c",        "/a b",
    "/a-b",        "/a.txt",       "/e\u0301a",     "/\u00e9a",      "/e\u0301b",
    "/\u00e9t\u00e9", "/\xff odd", "/\xff odd/x",
};

TEST(WalkKeyTest, KeysSortAsTheWalkAndGiveTheirPathsBack) {
    for (std::size_t i = 0; i < std::size(kWalkOrder); ++i) {
        EXPECT_EQ(WalkKey::pathOf(WalkKey::of(kWalkOrder[i])), kWalkOrder[i]);
        if (i > 0) {
            EXPECT_LT(WalkKey::of(kWalkOrder[i - 1]), WalkKey::of(kWalkOrder[i])) << kWalkOrder[i];
        }
    }
}

TEST(WalkKeyTest, BelowAFolderIsEverythingInsideItAndNothingElse) {
    struct Case {
        const char* path;
        bool below;
    };
    const Case cases[] = {{"/a/b/x", true}, {"/a/b/c/d", true}, {"/a/b", false}, {"/a/b c/x", false},
                          {"/a/bc", false}, {"/a/B/x", false}, {"/a/c", false}, {"/a", false}};
    for (const char* folder : {"/a/b", "/a/b/"}) {
        const auto [first, past] = WalkKey::below(folder);
        for (const Case& item : cases) {
            const std::string key = WalkKey::of(item.path);
            EXPECT_EQ(key >= first && key < past, item.below) << folder << " " << item.path;
        }
    }
}

}  // namespace
