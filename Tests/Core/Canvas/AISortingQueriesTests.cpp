/*
 * Checks the BoardDocument queries that decide what AI sorting may touch: whether an item is
 * protected, which selected group it belongs to, which files are laid out and which regions must
 * stay put. Each test builds one board from numbered items whose parents are given by number, then
 * compares answers by id. The queries depend on the chain of parents, so the boards include loops
 * and absent parents, where the walk upward has to end by itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Core/Canvas/AISortingFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Typed as an optional int so it can serve both as a parent argument and as an expected result.
constexpr std::optional<int> none = std::nullopt;
constexpr auto row = RegionRole::row;
constexpr auto inboxRole = RegionRole::inbox;

// For selections and results where order does not matter.
IDSet ids(std::initializer_list<int> numbers) {
    IDSet set;
    for (int n : numbers) set.insert(numberedID(n));
    return set;
}

// For results whose order is part of the check.
std::vector<UUID> idList(std::initializer_list<int> numbers) {
    std::vector<UUID> list;
    for (int n : numbers) list.push_back(numberedID(n));
    return list;
}

}  // namespace

TEST(AISortingQueriesTest, Protection) {
    // File 13 gets its protection from region 11, two levels up, through region 12, which has no
    // flag. For file 10 the walk goes to 8, then 9, then back to 8, and must stop there with no
    // flag found.
    const BoardDocument document({
        protectedBy(regionIn(1, false)), fileIn(2, 1),
        protectedBy(regionIn(3, false), false), fileIn(4, 3),
        regionIn(5, true), protectedBy(fileIn(6, 5)),
        fileIn(7),
        regionIn(8, true, 9), regionIn(9, true, 8), fileIn(10, 8),  // a parent cycle
        protectedBy(regionIn(11, false)), regionIn(12, true, 11), fileIn(13, 12),
    });
    const struct {
        int id;
        bool expected;
        const char* why;
    } cases[] = {
        {1, true, "own flag on a region"},
        {2, true, "a parent's flag"},
        {13, true, "a grandparent's flag"},
        {6, true, "own flag on a card"},
        {3, false, "false is not protected"},
        {4, false, "below false"},
        {7, false, "absent"},
        {99, false, "unknown id"},
        {10, false, "a parent cycle ends the walk"},
        {8, false, "a region in the cycle"},
    };
    for (const auto& c : cases) {
        // Adds the reason to a failure message, since all rows of the table fail at the same
        // source line.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(document.isExcludedFromAISorting(numberedID(c.id)), c.expected);
    }
}

TEST(AISortingQueriesTest, SelectedGroup) {
    // File 3 lies in region 2 inside region 1, and file 5 lies in note 4 inside region 1. The
    // answer is the nearest selected region above the item, so a selected note in between is
    // skipped.
    const BoardDocument document({
        regionIn(1, false), regionIn(2, false, 1), fileIn(3, 2),
        noteIn(4, 1), fileIn(5, 4),
        fileIn(6),
        regionIn(7, true, 8), regionIn(8, true, 7), fileIn(9, 7),  // a parent cycle
        regionIn(12, false, 13), regionIn(13, false, 12),          // a cycle through the item itself
        fileIn(14, 99),                                            // its parent is missing
    });
    // In the loop of 12 and 13, selecting 13 gives 13, but selecting 12 gives nothing for item 12:
    // the walk ends before an item could become its own group. Region 99 does not exist, so
    // selecting its id does not make it a group for file 14.
    const struct {
        int item;
        IDSet selection;
        std::optional<int> expected;
        const char* why;
    } cases[] = {
        {3, ids({1, 2}), 2, "parent and grandparent selected: the parent"},
        {3, ids({1}), 1, "only the grandparent selected"},
        {3, ids({3}), none, "the item itself never answers"},
        {2, ids({1, 2}), 1, "a selected region asks above itself"},
        {5, ids({4, 1}), 1, "a selected note above is passed over"},
        {3, ids({}), none, "nothing selected"},
        {6, ids({6}), none, "no parent"},
        {99, ids({1}), none, "unknown item"},
        {9, ids({}), none, "a parent cycle ends with none"},
        {12, ids({12}), none, "a cycle back to the item ends with none"},
        {12, ids({13}), 13, "a cycle still finds the group before it repeats"},
        {14, ids({99}), none, "a missing ancestor ends the walk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<UUID> expected = c.expected ? std::optional<UUID>(numberedID(*c.expected)) : std::nullopt;
        EXPECT_EQ(document.selectedGroup(numberedID(c.item), c.selection), expected);
    }
}

TEST(AISortingQueriesTest, LayoutScope) {
    // A file's whole chain of parents counts. File 18 lies in a generated region and is still out,
    // because the region around that one is user-made; file 15 is out through its row, although
    // the group above the row is generated. The Inbox is exempt from the user-made rule.
    const BoardDocument document({
        fileIn(2),                                                        // top level: in
        regionIn(3, false), fileIn(4, 3),                                 // user-made group: out
        regionIn(5, true), fileIn(6, 5),                                  // generated group: in
        regionIn(7, false, none, inboxRole), fileIn(8, 7),                // user-made Inbox: in
        regionIn(9, true, none, inboxRole), fileIn(10, 9),                // generated Inbox: in
        regionIn(13, true), regionIn(14, false, 13, row), fileIn(15, 14),  // user-made row: out
        regionIn(17, false), regionIn(16, true, 17), fileIn(18, 16),      // generated inside user-made: out
        protectedBy(regionIn(19, true)), fileIn(20, 19),                  // protected group: out
        protectedBy(fileIn(21)),                                          // protected card: out
        fileIn(22, 99),                                                   // missing ancestor: in
        regionIn(23, true, 24), regionIn(24, true, 23), fileIn(25, 23),   // parent cycle: in
        regionIn(27, true), regionIn(26, true, 27, row), fileIn(28, 26),  // generated row: in
    });
    // The eligible files of the board above, in ascending id order.
    const std::vector<UUID> wholeBoard = idList({2, 6, 8, 10, 22, 25, 28});
    // With fewer than two file cards selected the scope is the whole board; from two on it is the
    // selection, filtered. Files are counted before filtering: 4 and 15 are two files, both
    // ineligible, so the result is empty and does not fall back to the board. Regions and unknown
    // ids do not count, so 2, 99 and 3 make one file.
    const struct {
        IDSet selection;
        std::vector<UUID> expected;
        const char* why;
    } cases[] = {
        {ids({}), wholeBoard, "nothing selected: the whole board's eligible files"},
        {ids({4}), wholeBoard, "one file selected: the whole board"},
        {ids({2, 99, 3}), wholeBoard, "one file and ids that are no file cards"},
        {ids({4, 2, 3}), idList({2}), "two files: only those, filtered"},
        {ids({4, 15}), {}, "two files in user-made regions: empty, never widened"},
        {ids({28, 10, 6, 2, 8}), idList({2, 6, 8, 10, 28}), "ascending id order"},
        {ids({20, 21, 22}), idList({22}), "protected cards dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(document.aiLayoutScope(c.selection), c.expected);
    }
}

TEST(AISortingQueriesTest, FixedRegions) {
    // Protection passes down to region 8 from its parent 3, but being user-made does not: region 9
    // inside region 1 stays free. That differs from the layout scope, where a user-made group
    // anywhere above keeps a file out.
    const BoardDocument document({
        regionIn(1, false),                                     // user-made: fixed
        regionIn(2, true),                                      // generated: free
        protectedBy(regionIn(3, true)),                         // generated, protected: fixed
        regionIn(4, false, none, inboxRole),                    // the Inbox never is
        protectedBy(regionIn(5, true, none, inboxRole)),        // not even a protected one
        regionIn(6, false, 2, row),                             // user-made row: fixed
        protectedBy(regionIn(7, false)),                        // user-made, protected: fixed
        regionIn(8, true, 3),                                   // generated inside a protected group: fixed
        regionIn(9, true, 1),                                   // generated inside a user-made group: free
        regionIn(10, true, 11), regionIn(11, true, 10),         // a parent cycle: free, and ends
        protectedBy(fileIn(12)),                                // cards are no regions
    });
    // Compares the complete set, so a region fixed by mistake fails the test just as a forgotten
    // one does.
    EXPECT_EQ(document.aiFixedRegions(), ids({1, 3, 6, 7, 8}));
}
