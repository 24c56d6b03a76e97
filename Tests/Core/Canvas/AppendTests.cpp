/*
 * Checks how BoardDocument::append lays cards into the columns of a region and what that does to
 * the region and the items near it. The tests build a document from a region, its members and some
 * loose cards, run append inside a transaction, then read the frames back, mostly from the
 * transaction without committing it. The expected numbers share one grid: columns start 220 apart
 * and cards 234 apart, with 32 free at the left and bottom of the region and 72 at its top.
 */
#include <gtest/gtest.h>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// The cards stand 300 apart at y 5000, far below the regions, so a region that grows does not
// reach them before they are appended.
std::vector<CanvasItem> looseCards(int count) {
    std::vector<CanvasItem> cards;
    for (int i = 0; i < count; ++i) cards.push_back(card(5000 + i * 300, 5000));
    return cards;
}

std::vector<UUID> idsOf(const std::vector<CanvasItem>& items) {
    std::vector<UUID> ids;
    for (const CanvasItem& item : items) ids.push_back(item.id);
    return ids;
}

}  // namespace

TEST(Append, FillsColumnsOfAnEmptyRegionAndGrowsIt) {
    CanvasItem region = regionItem(Rect(100, 200, 704, 104));
    std::vector<CanvasItem> cards = looseCards(4);
    BoardDocument document(joined({region}, cards));
    const ItemMap original = document.items();
    // perform commits the whole append as one edit, so the single undo below has to bring back
    // every card and the region's old height.
    document.perform("Move to Group", [&](Transaction& t) { document.append(idsOf(cards), region.id, {}, t); });
    EXPECT_EQ(document.find(cards[0].id)->frame.origin, (Point{132, 272}));
    EXPECT_EQ(document.find(cards[1].id)->frame.origin, (Point{352, 272}));
    EXPECT_EQ(document.find(cards[2].id)->frame.origin, (Point{572, 272}));
    // A width of 704 gives three columns, so the fourth card goes back under the first, at 272 +
    // 234 = 506.
    EXPECT_EQ(document.find(cards[3].id)->frame.origin, (Point{132, 506}));
    EXPECT_EQ(document.find(cards[3].id)->parentID, region.id);
    EXPECT_EQ(document.find(region.id)->frame, Rect(100, 200, 704, 506 + 214 + 32 - 200));
    document.undo();
    EXPECT_EQ(document.items(), original);
}

TEST(Append, NarrowRegionsGetOneColumn) {
    // One column needs 264 and each further one 220 more, so 483.9 is just short of the 484 for
    // two. A region narrower than 264 still gets one column rather than none.
    for (double width : {200.0, 264.0, 483.9}) {
        CanvasItem region = regionItem(Rect(0, 0, width, 104));
        std::vector<CanvasItem> cards = looseCards(2);
        BoardDocument document(joined({region}, cards));
        Transaction t(document.items());
        document.append(idsOf(cards), region.id, {}, t);
        EXPECT_EQ(frameIn(t, cards[1]).origin, (Point{32, 306})) << width;
    }
}

TEST(Append, ContinuesBelowThePresentMembers) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 800));
    CanvasItem tall = sized(card(32, 72, region.id), 500);  // column 0, to 572
    CanvasItem offGrid = card(370, 72, region.id);          // (370 − 32) ÷ 220 rounds to column 2
    CanvasItem leaving = card(252, 400, region.id);         // moved out in the transaction
    CanvasItem connector = connectorItem(tall.id, offGrid.id);
    connector.parentID = region.id;
    connector.frame = Rect(252, 5000, 10, 10);
    CanvasItem newcomer = card(9000, 9000);  // entered earlier in this transaction
    std::vector<CanvasItem> cards = looseCards(3);
    BoardDocument document(joined({region, tall, offGrid, leaving, connector, newcomer}, cards));
    Transaction t(document.items());
    t.update(leaving.id, [](CanvasItem& item) { item.parentID.reset(); });
    // The newcomer joins the region only within this transaction and reserves no place: the first
    // appended card still lands on its origin, 252, 72.
    t.update(newcomer.id, [&](CanvasItem& item) {
        item.parentID = region.id;
        item.frame.origin = {252, 72};
    });
    document.append(idsOf(cards), region.id, {}, t);
    // Column 1 is empty, column 2 ends at 306, column 0 at 592.
    EXPECT_EQ(frameIn(t, cards[0]).origin, (Point{252, 72}));
    // Columns 1 and 2 both continue at 306 now, and the tie goes to the left one.
    EXPECT_EQ(frameIn(t, cards[1]).origin, (Point{252, 306}));
    EXPECT_EQ(frameIn(t, cards[2]).origin, (Point{472, 306}));
    EXPECT_EQ(frameIn(t, region), region.frame);  // the deepest column, 592, fits in 800
}

TEST(Append, UnknownCardsReserveTheirStep) {
    CanvasItem region = regionItem(Rect(0, 0, 264, 104));
    std::vector<CanvasItem> cards = looseCards(1);
    BoardDocument document(joined({region}, cards));
    Transaction t(document.items());
    // The random id names no item, yet it uses up the slot at y 72, so the known card lands one
    // step lower at 72 + 234 = 306.
    document.append({UUID::random(), cards[0].id}, region.id, {}, t);
    EXPECT_EQ(frameIn(t, cards[0]).origin, (Point{32, 306}));
    EXPECT_EQ(frameIn(t, region).height(), 306 + 214 + 32);
}

TEST(Append, GrowingPushesWhatIsBelowExceptThePreserved) {
    CanvasItem region = regionItem(Rect(0, 0, 264, 318));
    CanvasItem member = card(32, 72, region.id);
    CanvasItem below = card(0, 400);
    // This card starts at x 220, within the region's width of 264, so growing would push it too if
    // its id were not in the preserved set.
    CanvasItem kept = card(220, 400);
    std::vector<CanvasItem> cards = looseCards(1);
    BoardDocument document(joined({region, member, below, kept}, cards));
    Transaction t(document.items());
    document.append(idsOf(cards), region.id, {kept.id}, t);
    EXPECT_EQ(frameIn(t, region).height(), 552);
    // A pushed item ends up 120 under the grown region: 552 + 120 = 672.
    EXPECT_EQ(frameIn(t, below).minY(), 672);
    EXPECT_EQ(frameIn(t, kept).minY(), 400);
}

TEST(Append, CardsThatFitLeaveTheRegionAndItsNeighbours) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 400));
    CanvasItem member = card(32, 72, region.id);
    // The gap to the region is only 20, and it stays so: neighbours are pushed when the region
    // grows, not whenever they are closer than 120.
    CanvasItem below = card(0, 420);
    std::vector<CanvasItem> cards = looseCards(2);
    BoardDocument document(joined({region, member, below}, cards));
    Transaction t(document.items());
    document.append(idsOf(cards), region.id, {}, t);
    EXPECT_EQ(frameIn(t, cards[1]).origin, (Point{472, 72}));
    // Nothing may be staged for the region at all, not even a change to the same frame.
    EXPECT_FALSE(t.pending().contains(region.id));
    EXPECT_FALSE(t.pending().contains(below.id));
}

TEST(Append, ARowRestacksItsGroup) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 256));
    CanvasItem row = rowItem(Rect(0, 34, 704, 104), group.id);
    CanvasItem next = rowItem(Rect(0, 138, 704, 104), group.id);
    CanvasItem below = card(0, 300);
    std::vector<CanvasItem> cards = looseCards(1);
    BoardDocument document(joined({group, row, next, below}, cards));
    Transaction t(document.items());
    document.append(idsOf(cards), row.id, {}, t);
    // The row had no cards, so its height becomes 72 + 214 + 32 = 318, and the next row starts at
    // 34 + 318 = 352.
    EXPECT_EQ(frameIn(t, row), Rect(0, 34, 704, 318));
    EXPECT_EQ(frameIn(t, next).minY(), 352);  // right under the row, not 120 below
    EXPECT_EQ(frameIn(t, group).height(), 462);
    // The group now ends at 462, and the usual gap of 120 gives 582.
    EXPECT_EQ(frameIn(t, below).minY(), 582);  // pushed by the group
}

TEST(Append, NothingToDo) {
    CanvasItem region = regionItem(Rect(0, 0, 264, 104));
    std::vector<CanvasItem> cards = looseCards(1);
    BoardDocument document(joined({region}, cards));
    Transaction t(document.items());
    // An empty list of cards and an unknown region each leave the transaction without a change.
    document.append({}, region.id, {}, t);
    document.append(idsOf(cards), UUID::random(), {}, t);
    EXPECT_TRUE(t.pending().empty());
}

TEST(Append, EnormousWidthKeepsOnlyReachableColumns) {
    // Dividing this width by 220 gives trillions of columns, so a table with an entry for each
    // could not be held in memory. Two cards need no more than the first two empty columns.
    CanvasItem region = regionItem(Rect(0, 0, 1e15, 104));
    CanvasItem far = sized(card(1e12, 72, region.id), 1000);
    std::vector<CanvasItem> cards = looseCards(2);
    BoardDocument document(joined({region, far}, cards));
    Transaction t(document.items());
    document.append(idsOf(cards), region.id, {}, t);
    EXPECT_EQ(frameIn(t, cards[0]).origin, (Point{32, 72}));
    EXPECT_EQ(frameIn(t, cards[1]).origin, (Point{252, 72}));
    EXPECT_EQ(frameIn(t, region).height(), 72 + 1000 + 32);  // the far member still counts
}
