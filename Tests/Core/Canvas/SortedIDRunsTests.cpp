#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "BoardFixtures.h"
#include "Canvas/SortedIDRuns.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

std::vector<UUID> numbered(std::initializer_list<int> numbers) {
    std::vector<UUID> ids;
    for (int n : numbers) ids.push_back(numberedID(n));
    return ids;
}

}  // namespace

// Whatever the sizes and the order of the lists added, and however they
// overlap, the ids read back are their union in order, each once, read any
// number of times and then taken.
TEST(SortedIDRuns, ReadsTheUnionOfEveryListAddedInOrder) {
    const struct {
        const char* what;
        std::vector<std::vector<UUID>> lists;
    } cases[] = {
        {"nothing", {}},
        {"one list", {numbered({1, 2, 3})}},
        {"one id at a time, descending", {numbered({9}), numbered({7}), numbered({5}), numbered({3}), numbered({1})}},
        {"a big list after small ones", {numbered({4}), numbered({2}), numbered({1, 2, 3, 4, 5, 6, 7, 8})}},
        {"small lists after a big one", {numbered({1, 3, 5, 7, 9, 11}), numbered({2}), numbered({11, 12}), numbered({0})}},
        {"the same ids again", {numbered({1, 2}), numbered({1, 2}), numbered({2}), numbered({1, 2, 3})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SortedIDRuns runs;
        std::set<UUID> expected;
        for (const auto& list : c.lists) {
            runs.add(list);
            expected.insert(list.begin(), list.end());
        }
        EXPECT_EQ(runs.empty(), expected.empty());
        EXPECT_EQ(runs.ids(), std::vector<UUID>(expected.begin(), expected.end()));
        EXPECT_EQ(runs.take(), std::vector<UUID>(expected.begin(), expected.end()));
        EXPECT_TRUE(runs.empty());
        EXPECT_TRUE(runs.ids().empty());
    }
}

// The ids of a group repacked move after move, one card fewer each time and
// not saved between: the runs merge them away instead of keeping each list,
// so what is held stays near the ids gathered, not the lists added.
TEST(SortedIDRuns, TheSameIdsAddedAgainEachListShorterStayHeldOnce) {
    std::vector<UUID> group;
    for (int n = 0; n < 2000; ++n) group.push_back(numberedID(n));
    std::sort(group.begin(), group.end());
    SortedIDRuns runs;
    for (int move = 0; move < 300; ++move) {
        runs.add(std::vector<UUID>(group.begin() + move, group.end()));
        ASSERT_LE(runs.heldIDs(), 2 * group.size()) << "after move " << move;
    }
    EXPECT_EQ(runs.take(), group);
}
