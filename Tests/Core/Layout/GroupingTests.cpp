/*
 * Checks how Grouping splits a list of files into titled groups by type, folder and project, and
 * that an empty list gives no groups, by date as well. A test builds its FileRef values with
 * file(), runs a grouping, then compares the titles in order through titles() and the members
 * through idsOf(). Ids are random, so expected members are written as positions in the input list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Layout/Grouping.h"

namespace tesselwick {
namespace {

FileRef file(std::string path, FileCategory category = FileCategory::text, std::optional<Date> modified = {}) {
    FileRef ref{UUID::random(), {}};
    // Cut the name out before the path is moved away, or it would be read from a moved-from
    // string. "/d/a.pdf" gives "a.pdf"; without a slash, npos + 1 wraps to 0 and the whole path is
    // the name.
    ref.info.name = path.substr(path.rfind('/') + 1);
    ref.info.path = std::move(path);
    ref.info.category = category;
    ref.info.modified = modified;
    return ref;
}

std::vector<std::string> titles(const std::vector<LayoutGroup>& groups) {
    std::vector<std::string> result;
    for (const auto& group : groups) result.push_back(group.title);
    return result;
}

// The order of the indices is the expected order of the members. Indices are not checked, so they
// must lie within files.
std::vector<UUID> idsOf(const std::vector<FileRef>& files, std::initializer_list<int> indices) {
    std::vector<UUID> result;
    for (int i : indices) result.push_back(files[i].id);
    return result;
}

TEST(Grouping, EmptyInputGivesNoGroups) {
    const Calendar calendar("UTC", "en_US");
    EXPECT_TRUE(Grouping::byType({}).empty());
    EXPECT_TRUE(Grouping::byDateModified({}, Date{0}, calendar).empty());
    EXPECT_TRUE(Grouping::byFolder({}).empty());
    EXPECT_TRUE(Grouping::byProject({}, {}).empty());
}

TEST(GroupingByType, LargerGroupsFirstThenStoredTextOrder) {
    const std::vector<FileRef> files{
        file("/d/a.pdf", FileCategory::pdf),       file("/d/b.png", FileCategory::image),
        file("/d/c.pdf", FileCategory::pdf),       file("/d/d.png", FileCategory::image),
        file("/d/e.pdf", FileCategory::pdf),       file("/d/f.png", FileCategory::image),
        file("/d/g.mp3", FileCategory::audio),     file("/d/h.zip", FileCategory::archive),
        file("/d/i.mp3", FileCategory::audio),     file("/d/j.zip", FileCategory::archive),
        file("/d/k.swift", FileCategory::code),    file("/d/l", FileCategory::folder),
        file("/d/m.swift", FileCategory::code),    file("/d/n.swift", FileCategory::code),
        file("/d/o.swift", FileCategory::code),
    };
    const auto groups = Grouping::byType(files);
    // Code has 4 files, images and PDFs 3 each, archives and audio 2 each, folders 1. Ties are
    // settled by the category's text, not by which came first: a PDF opens the list, yet Images
    // precede PDFs.
    EXPECT_EQ(titles(groups),
              (std::vector<std::string>{"Code", "Images", "PDFs", "Archives", "Audio", "Folders"}));
    EXPECT_EQ(groups[1].members, idsOf(files, {1, 3, 5}));
    for (const auto& group : groups) EXPECT_EQ(group.anchor, std::nullopt);
}

TEST(GroupingByType, DisplayNamesOfEveryCategory) {
    std::vector<FileRef> files;
    for (FileCategory category : kAllFileCategories) files.push_back(file("/x", category));
    // Equal counts: ordered by stored text.
    EXPECT_EQ(titles(Grouping::byType(files)),
              (std::vector<std::string>{"Apps", "Archives", "Audio", "Code", "Documents", "Folders", "Images",
                                        "Other", "PDFs", "Presentations", "Spreadsheets", "Text", "Videos"}));
}

TEST(Grouping, MembersAreInFileBrowserOrderOfNames) {
    const std::vector<FileRef> files{file("/S/A/IMG 10.png", FileCategory::image),
                                     file("/S/A/Banana.png", FileCategory::image),
                                     file("/S/A/IMG 2.png", FileCategory::image),
                                     file("/S/A/apple.png", FileCategory::image)};
    // Letter case is ignored and digits count as numbers: apple, Banana, IMG 2, IMG 10. Plain byte
    // order would put Banana before apple and IMG 10 before IMG 2.
    const std::vector<UUID> expected = idsOf(files, {3, 1, 2, 0});
    EXPECT_EQ(Grouping::byType(files).at(0).members, expected);
    EXPECT_EQ(Grouping::byFolder(files).at(0).members, expected);
    // With "/S" as the source, the folder A directly below it becomes the project's title.
    const SourceFolder source{UUID::random(), "/S", std::nullopt, true};
    const auto groups = Grouping::byProject(files, std::span(&source, 1), [](const std::string&) { return false; });
    EXPECT_EQ(groups.at(0).title, "A");
    EXPECT_EQ(groups.at(0).members, expected);
}

TEST(GroupingByFolder, DisambiguatesSharedNamesWithTheParent) {
    const std::vector<FileRef> files{file("/a/Photos/p.jpg"), file("/b/y/Docs/2.txt"), file("/a/x/Docs/1.txt"),
                                     file("/a/Photos/q.jpg")};
    const auto groups = Grouping::byFolder(files);
    // Two different folders are called Docs, so both get their parent's name. Both Photos files
    // lie in the same folder, so that title stays short. Photos comes last despite its two files:
    // folders sort by title, not by size as types do.
    EXPECT_EQ(titles(groups), (std::vector<std::string>{"Docs - x", "Docs - y", "Photos"}));
    EXPECT_EQ(groups[2].members, idsOf(files, {0, 3}));
}

TEST(GroupingByFolder, OrdersFoldersByNumberAndKeepsTheRootFolder) {
    const std::vector<FileRef> files{file("/m/Folder 10/a"), file("/m/Folder 2/b"), file("/top.txt")};
    EXPECT_EQ(titles(Grouping::byFolder(files)), (std::vector<std::string>{"/", "Folder 2", "Folder 10"}));
}

TEST(GroupingDisambiguatedNames, SameNameAndParentGiveTheSameTitle) {
    const std::vector<std::string> paths{"/a/x/Docs", "/b/x/Docs", "/c/Other"};
    const auto names = Grouping::disambiguatedNames(paths);
    // Only the direct parent is added, so titles need not be unique. The result is keyed by full
    // path, which keeps the two folders apart even when their titles match.
    EXPECT_EQ(names.at("/a/x/Docs"), "Docs - x");
    EXPECT_EQ(names.at("/b/x/Docs"), "Docs - x");
    EXPECT_EQ(names.at("/c/Other"), "Other");
}

}  // namespace
}  // namespace tesselwick
