/*
 * Checks the lookup that turns a collection of changed ids into pairs of id and item, and the step
 * that adds the parents of those items. The fixture numbers its items, so expected results can be
 * written as lists of small numbers that stand in id order. Ids without an item stay in the result
 * with a null pointer, which is how a removal can be told from a change.
 */
#include <gtest/gtest.h>

#include "Canvas/ChangedItems.h"
#include "Core/Canvas/BoardFixtures.h"

namespace tesselwick {
namespace {

using testing::numberedFile;
using testing::numberedID;
using testing::numberedRegion;

// Groups 1 and 2 of ten cards each (10–19, 20–29) and card 40, whose parent
// 99 is gone.
class ChangedItemsTest : public ::testing::Test {
protected:
    // Built by a lambda that runs at once, so the member is constructed directly from the finished
    // list of items.
    BoardDocument document{[] {
        std::vector<CanvasItem> items{numberedRegion(1, Rect(0, 0, 1000, 1000)),
                                      numberedRegion(2, Rect(2000, 0, 1000, 1000))};
        for (int n = 10; n < 30; ++n)
            items.push_back(numberedFile(n, Rect(n * 10.0, 100, 10, 10), numberedID(n < 20 ? 1 : 2)));
        items.push_back(numberedFile(40, Rect(0, 2000, 10, 10), numberedID(99)));
        return items;
    }()};

    // The entries for these numbers, ascending as their ids are.
    std::vector<ChangedItem> entries(const std::vector<int>& numbers) const {
        std::vector<ChangedItem> found;
        // The item is whatever find returns, so a number with no item on the board gives an entry
        // with a null pointer. The numbers must be passed in ascending order, because the
        // comparisons are sensitive to order.
        for (int n : numbers) found.emplace_back(numberedID(n), document.find(numberedID(n)));
        return found;
    }
    static IDSet ids(const std::vector<int>& numbers) {
        IDSet set;
        for (int n : numbers) set.insert(numberedID(n));
        return set;
    }
};

TEST_F(ChangedItemsTest, FewAndManyIdsFindTheSameItemsInIdOrder) {
    // No item has the number 77; its id must still yield an entry instead of being skipped.
    EXPECT_EQ(changedItems(document, ids({12, 25, 77})), entries({12, 25, 77}));
    std::vector<int> many;
    for (int n = 10; n < 30; ++n) many.push_back(n);
    many.push_back(77);
    EXPECT_EQ(changedItems(document, ids(many)), entries(many));
    const IDSet set = ids(many);
    // The same ids passed as a vector must give the same entries as the set.
    EXPECT_EQ(changedItems(document, std::vector<UUID>(set.begin(), set.end())), entries(many));
    EXPECT_EQ(changedItems(document, ids({77})).front().second, nullptr);
}

TEST_F(ChangedItemsTest, ParentsLeftOutAreAddedOnceInIdOrder) {
    struct Case {
        const char* name;
        std::vector<int> named;
        std::vector<int> expected;
    };
    std::vector<int> wholeGroup;
    for (int n = 10; n < 20; ++n) wholeGroup.push_back(n);
    std::vector<int> wholeGroupAndParent{1};
    wholeGroupAndParent.insert(wholeGroupAndParent.end(), wholeGroup.begin(), wholeGroup.end());
    // In the first case cards 11 and 12 share parent 1, which appears once. Card 40 names parent
    // 99, which has no item, so 99 is added with a null pointer. For 77 there is no item to read a
    // parent from, so nothing is added.
    const Case cases[] = {
        {"cards of both groups", {11, 12, 21}, {1, 2, 11, 12, 21}},
        {"a parent named too", {1, 11}, {1, 11}},
        {"a whole group", wholeGroup, wholeGroupAndParent},
        {"a parent that is gone", {40}, {40, 99}},
        {"an item that is gone", {77}, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IDSet named = ids(c.named);
        // withParents receives the ids together with the entries already looked up for them, so
        // both arguments have to come from the same set.
        EXPECT_EQ(withParents(document, std::vector<UUID>(named.begin(), named.end()), changedItems(document, named)),
                  entries(c.expected));
    }
}

}  // namespace
}  // namespace tesselwick
