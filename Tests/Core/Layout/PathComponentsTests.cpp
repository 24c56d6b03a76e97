/*
 * Checks how a path splits into its folder and its last name, with both functions run over one
 * table.
 */
#include <gtest/gtest.h>

#include "Layout/PathComponents.h"

namespace tesselwick {
namespace {

TEST(PathComponents, FolderAndNameOfAPath) {
    // Trailing and doubled slashes add no empty part, "/" is its own folder and name, and a bare
    // name has an empty folder.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt"}, {"/c.txt", "/", "c.txt"}, {"/", "/", "/"},
        {"/a/b/", "/a", "b"},            {"c.txt", "", "c.txt"},   {"a/b", "a", "b"},
        {"/a//b", "/a", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containingFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(lastPathComponent(c.path), c.name) << c.path;
    }
}

}  // namespace
}  // namespace tesselwick
