#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Platform/WatchedPathTree.h"

namespace tesselwick {
namespace {

// A plain map of stored texts is the reference: random stores and erasures,
// with names that share prefixes and texts that end in a slash, must leave the
// tree finding, writing and listing below each path exactly as the map does.
// Enough parts go that dropped names are compacted and index runs close up.
TEST(WatchedPathTreeTest, AgreesWithAMapOfStoredTextsThroughStoresAndErasures) {
    const std::vector<std::string> names{"a", "a b", "a-b", "ab", "b",
                                         "a long folder name that outgrows small strings"};
    const std::vector<std::string> roots{"/r", "/r/", "/r/a", "relative", "/"};
    std::mt19937 random(7);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };

    WatchedPathTree tree;
    std::map<std::string, WatchedPathTree::Ref> stored;
    for (int step = 0; step < 40000; ++step) {
        const unsigned action = random() % 10;
        if (action < 4 || stored.empty()) {
            std::string path = pick(roots);
            for (unsigned depth = random() % 4; depth > 0; --depth) {
                path += (path.ends_with('/') ? "" : "/") + pick(names);
            }
            stored[path] = tree.store(path);
        } else if (action < 7) {
            auto folder = std::next(stored.begin(), random() % stored.size());
            const std::string name = pick(names);
            const std::string path = folder->first + (folder->first.ends_with('/') ? "" : "/") + name;
            stored[path] = tree.storeChild(folder->second, name);
        } else {
            auto gone = std::next(stored.begin(), random() % stored.size());
            tree.erase(gone->second);
            stored.erase(gone);
        }
    }

    for (const auto& [path, part] : stored) {
        ASSERT_EQ(tree.find(path), part) << path;
        EXPECT_TRUE(tree.isStored(part)) << path;
        EXPECT_EQ(tree.text(part), path);
    }
    for (const std::string& top : {std::string("/r"), std::string("/r/a"), std::string("relative"), std::string("")}) {
        std::vector<std::string> expected;
        for (const auto& [path, part] : stored) {
            if (path.starts_with(top + "/")) expected.push_back(path);
        }
        std::vector<std::string> found;
        if (const auto base = tree.find(top); base != WatchedPathTree::kNone) {
            for (const auto part : tree.below(base)) {
                if (tree.isStored(part)) found.push_back(tree.text(part));
            }
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << top;
    }
    EXPECT_EQ(tree.find("/r/never stored"), WatchedPathTree::kNone);
}

}  // namespace
}  // namespace tesselwick
