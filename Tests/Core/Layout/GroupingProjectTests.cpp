/*
 * Checks how files are grouped by the project they belong to. From a file's containing folder the
 * walk climbs towards the source folder that holds it, asking of the folders on the way whether
 * they are projects. The outermost project names the group, otherwise the top subfolder does, and
 * files with neither go to Loose Files. Some tests put real markers into a temporary tree; others
 * pass their own test function and need nothing on disk. looksLikeProjectRoot, the check on real
 * folders, is tested at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Files/FixtureTree.h"
#include "Layout/Grouping.h"

namespace tesselwick {
namespace {

namespace fs = std::filesystem;

// A temporary folder that holds the fixture tree.
class ProjectTree : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return tree_.path(relative); }
    void touch(const std::string& relative) const { tree_.file(relative); }
    void mkdir(const std::string& relative) const { tree_.folder(relative); }

    // Builds only the reference and creates nothing on disk, so a test that relies on real markers
    // has to make them with touch or mkdir. isDirectory is taken from the caller, not looked up.
    FileRef card(const std::string& relative, bool isDirectory = false) const {
        FileRef ref{UUID::random(), {}};
        ref.info.path = path(relative);
        ref.info.name = fs::path(ref.info.path).filename().string();
        ref.info.isDirectory = isDirectory;
        ref.info.category = isDirectory ? FileCategory::folder : FileCategory::text;
        return ref;
    }

    // GoogleTest builds a new fixture object for each test, so a test starts with its own tree.
    testing::FixtureTree tree_;
};

std::vector<std::string> titles(const std::vector<LayoutGroup>& groups) {
    std::vector<std::string> result;
    for (const auto& group : groups) result.push_back(group.title);
    return result;
}

TEST_F(ProjectTree, GroupsFilesByOutermostProjectOrTopSubfolder) {
    touch("S/a.txt");
    touch("S/.git/HEAD");  // the source folder itself is never a project
    touch("S/App/.git/HEAD");
    touch("S/App/src/main.c");
    // No folder on this path has a marker, so the title is the top subfolder, Notes, and not 2024.
    touch("S/Notes/2024/x.md");
    // Mono and the pkg folder inside it are both projects. x.js goes to the outer one, while the
    // card for the pkg folder itself gets a group named pkg.
    mkdir("S/Mono/.git");
    touch("S/Mono/pkg/package.json");
    touch("S/Mono/pkg/lib/x.js");
    touch("T/b.txt");
    // Sx starts with the same text as S, so matching sources by plain string prefix would wrongly
    // claim this file.
    touch("Sx/file");
    const std::vector<FileRef> files{card("S/a.txt"),          card("S/App/src/main.c"), card("S/Notes/2024/x.md"),
                                     card("S/Mono/pkg/lib/x.js"), card("S/Mono/pkg", true), card("T/b.txt"),
                                     card("Sx/file")};
    const std::vector<SourceFolder> sources{{UUID::random(), path("S"), std::nullopt, true}};

    const auto groups = Grouping::byProject(files, sources);
    // Loose Files stays at the end instead of being sorted in under L.
    EXPECT_EQ(titles(groups), (std::vector<std::string>{"App", "Mono", "Notes", "pkg", "Loose Files"}));
    EXPECT_EQ(groups[0].members, std::vector<UUID>{files[1].id});
    EXPECT_EQ(groups[1].members, std::vector<UUID>{files[3].id});
    EXPECT_EQ(groups[2].members, std::vector<UUID>{files[2].id});
    EXPECT_EQ(groups[3].members, std::vector<UUID>{files[4].id});
    // a.txt lies directly in the source folder; the other two lie outside it.
    EXPECT_EQ(groups[4].members, (std::vector<UUID>{files[0].id, files[5].id, files[6].id}));

    // A source given with a trailing slash claims the same files.
    const std::vector<SourceFolder> slashed{{UUID::random(), path("S") + "/", std::nullopt, true}};
    EXPECT_EQ(Grouping::byProject(files, slashed), groups);
}

TEST_F(ProjectTree, AsksOncePerContainingFolder) {
    std::vector<std::string> asked;
    const auto test = [&](const std::string& dir) {
        asked.push_back(dir);
        return false;
    };
    const std::vector<FileRef> files{card("S/Notes/2024/x.md"), card("S/Notes/2024/y.md"), card("S/Notes/z.md"),
                                     card("S/top.md")};
    const std::vector<SourceFolder> sources{{UUID::random(), path("S"), std::nullopt, true}};
    const auto groups = Grouping::byProject(files, sources, test);
    // x.md asks about 2024 and then Notes, and y.md in the same folder reuses that result. z.md
    // has a different containing folder, so Notes is asked about again. top.md asks nothing,
    // because the source folder itself is not tested.
    EXPECT_EQ(asked, (std::vector<std::string>{path("S/Notes/2024"), path("S/Notes"), path("S/Notes")}));
    EXPECT_EQ(titles(groups), (std::vector<std::string>{"Notes", "Loose Files"}));
}

TEST_F(ProjectTree, UsesTheFirstSourceThatHoldsTheFile) {
    const std::vector<FileRef> files{card("S/Inner/deep/x.txt")};
    // Both sources hold the file, and the first in the list wins. Seen from S, the top subfolder
    // would be Inner instead of deep.
    const std::vector<SourceFolder> sources{{UUID::random(), path("S/Inner"), std::nullopt, true},
                                            {UUID::random(), path("S"), std::nullopt, true}};
    const auto never = [](const std::string&) { return false; };
    EXPECT_EQ(titles(Grouping::byProject(files, sources, never)), std::vector<std::string>{"deep"});
}

TEST(GroupingByProject, AnEmptySourcePathStopsAtTheRoot) {
    FileRef file{UUID::random(), {}};
    file.info.path = "/a/b.txt";
    file.info.name = "b.txt";
    const std::vector<FileRef> files{file};
    const std::vector<SourceFolder> sources{{UUID::random(), "", std::nullopt, true}};
    std::vector<std::string> asked;
    const auto test = [&](const std::string& dir) {
        asked.push_back(dir);
        // The parent of "/" is "/" again, so a walk that does not notice the root would go on for
        // ever. Throwing on the eleventh question turns a hang into a failed test.
        if (asked.size() > 10) throw std::runtime_error("the walk above the root never stops");
        return false;
    };
    const auto groups = Grouping::byProject(files, sources, test);
    EXPECT_EQ(asked, (std::vector<std::string>{"/a", "/"}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].members, std::vector<UUID>{file.id});
}

TEST_F(ProjectTree, SameProjectNamesAreDisambiguated) {
    const std::vector<FileRef> files{card("S/one/App/x"), card("S/two/App/y")};
    const std::vector<SourceFolder> sources{{UUID::random(), path("S"), std::nullopt, true}};
    // Replaces the marker check: any folder called App counts as a project.
    const auto roots = [&](const std::string& dir) { return fs::path(dir).filename() == "App"; };
    // When two projects share a name, both titles get the parent folder's name added, not just the
    // second.
    EXPECT_EQ(titles(Grouping::byProject(files, sources, roots)),
              (std::vector<std::string>{"App - one", "App - two"}));
}

TEST_F(ProjectTree, RecognisesMarkersAndProjectBundles) {
    for (std::string_view marker : Grouping::projectMarkers) {
        // Each marker gets a folder of its own, so one marker alone has to be enough.
        const std::string dir = "m-" + std::string(marker);
        touch(dir + "/" + std::string(marker));
        EXPECT_TRUE(Grouping::looksLikeProjectRoot(path(dir))) << marker;
    }
    // Here the marker is a folder, whereas the loop above creates files.
    mkdir("dir-git/.git");
    EXPECT_TRUE(Grouping::looksLikeProjectRoot(path("dir-git")));
    mkdir("ws/App.xcworkspace");
    EXPECT_TRUE(Grouping::looksLikeProjectRoot(path("ws")));
    // Bundles are recognised by extension whatever their base name, and a plain file counts as
    // well as a folder.
    touch("proj/Tool.xcodeproj");
    EXPECT_TRUE(Grouping::looksLikeProjectRoot(path("proj")));
    touch("readme/README.md");
    // The extension is compared with its case, so this one does not count.
    touch("readme/tool.XCODEPROJ");
    EXPECT_FALSE(Grouping::looksLikeProjectRoot(path("readme")));
    EXPECT_FALSE(Grouping::looksLikeProjectRoot(path("missing")));
}

TEST_F(ProjectTree, AnUnreadableDirectoryHasNoEntries) {
    // Root is not held back by the permissions, so the bundle would be found and the expectation
    // would fail.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    touch("locked/Tool.xcodeproj");
    fs::permissions(path("locked"), fs::perms::none);
    EXPECT_FALSE(Grouping::looksLikeProjectRoot(path("locked")));
    // Gives the owner access again so that the temporary tree can be listed and removed. The check
    // above is an EXPECT, which lets this line run even when it fails.
    fs::permissions(path("locked"), fs::perms::owner_all);
}

}  // namespace
}  // namespace tesselwick
