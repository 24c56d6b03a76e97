/*
 * Lays grids out again after a change and checks what that does to the rest of the board.
 * repackGrid packs the cards and, if the grid grew, pushes its siblings to keep 120 clear, or
 * restacks the group when the grid is a row; dropIntoGrid and setGridColumns repack after a drop
 * or a new column count. tidyGridRegions repacks grids whose cards overlap, and place puts cards
 * beside a source card. Cases with a bare Transaction read its pending items without committing;
 * the others change the document and can check history, dirty ids and notices.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Rows of three, 220 across and 234 down, which are the slots of a 704-wide region at the board's
// origin. For another region pass its corner plus (32, 72). The region's frame isn't adjusted to
// the count.
std::vector<CanvasItem> cardsIn(const UUID& region, int count, Point origin = {32, 72}) {
    std::vector<CanvasItem> result;
    for (int i = 0; i < count; ++i) result.push_back(card(origin.x + (i % 3) * 220, origin.y + (i / 3) * 234, region));
    return result;
}

}  // namespace

TEST(GridColumnsForWidth, RoundsAndCapsByCards) {
    CanvasItem grid = regionItem(Rect(0, 0, 704, 600));
    CanvasItem group = regionItem(Rect(1000, 0, 704, 1000));
    CanvasItem small = rowItem(Rect(1000, 34, 704, 318), group.id);
    CanvasItem large = rowItem(Rect(1000, 352, 704, 552), group.id);
    CanvasItem bare = regionItem(Rect(0, 2000, 704, 104));
    CanvasItem rowsOnly = regionItem(Rect(1000, 2000, 704, 200));
    CanvasItem emptyRow = rowItem(Rect(1000, 2034, 704, 104), rowsOnly.id);
    std::vector<CanvasItem> items{grid, group, small, large, bare, rowsOnly, emptyRow};
    // The counts that cap the columns below are five here, then two and seven in the rows. At
    // 2000, wide enough for nine, the group answers with seven, and so does its smaller row
    // although it has just two cards of its own.
    items = joined(items, cardsIn(grid.id, 5));
    items = joined(items, cardsIn(small.id, 2));
    items = joined(items, cardsIn(large.id, 7));
    BoardDocument document(items);
    struct Case {
        double width;
        UUID id;
        int columns;
    };
    // Unlike the count taken from a region's own frame, this one rounds to the nearest: (594 - 44)
    // / 220 = 2.5 gives three. The cards then cap it, so 1400 would hold six columns but five
    // cards get five. The result is at least one, for width 0 as for regions without cards.
    const Case cases[] = {
        {594, grid.id, 3},  // 2.5 rounds up
        {1400, grid.id, 5},  // no more columns than cards
        {0, grid.id, 1},
        {2000, group.id, 7},  // the fullest row caps a rows group
        {2000, small.id, 7},  // a row asks for its group
        {2000, bare.id, 1},
        {2000, rowsOnly.id, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(document.gridColumns(c.width, c.id), c.columns) << c.width;
}

// Growth pushes, shrinking doesn't pull back. Four cards in three columns need two rows, 72 + 234
// + 214 + 32 = 552, which reaches past the neighbour at 400 and moves it to 672.
TEST(RepackGrid, GrownGridPushesItsSiblingsAndShrunkMovesNothing) {
    CanvasItem grid = regionItem(Rect(0, 0, 704, 318));
    CanvasItem neighbour = card(0, 400);
    std::vector<CanvasItem> cards = cardsIn(grid.id, 4);
    BoardDocument document(joined({grid, neighbour}, cards));
    std::vector<UUID> order;
    for (const CanvasItem& c : cards) order.push_back(c.id);

    Transaction grown(document.items());
    document.repackGrid(grid.id, order, {}, grown);
    EXPECT_EQ(frameIn(grown, grid).height(), 552);
    EXPECT_EQ(frameIn(grown, neighbour).origin.y, 552 + 120);

    // A new transaction starts again from the committed board, where the grid is 318 high and the
    // neighbour is at 400.
    Transaction shrunk(document.items());
    // The order passed in decides the height, not the children the grid has: one card makes one
    // row and keeps 318, an empty order leaves 104.
    document.repackGrid(grid.id, {order[0]}, {}, shrunk);
    EXPECT_EQ(frameIn(shrunk, grid).height(), 318);
    document.repackGrid(grid.id, {}, {}, shrunk);
    EXPECT_EQ(frameIn(shrunk, grid).height(), 104);
    // The neighbour has no pending entry at all, so committing would not touch it.
    EXPECT_FALSE(shrunk.pending().contains(neighbour.id));
}

// Rows lie flush from 34 below the group's top, with 6 left under the last. The upper row grows
// from 318 to 552, so the lower one moves to 34 + 552 = 586 and the group ends at 696. The push is
// then done for the group as a whole, which puts the card below at 816.
TEST(RepackGrid, ARowRestacksItsGroupInsteadOfPushing) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 462));
    CanvasItem upper = rowItem(Rect(0, 34, 704, 318), group.id);
    CanvasItem lower = rowItem(Rect(0, 352, 704, 104), group.id);
    CanvasItem below = card(0, 500);
    // The row starts at y 34, so its first slot is at 34 + 72 = 106.
    std::vector<CanvasItem> cards = cardsIn(upper.id, 4, {32, 106});
    BoardDocument document(joined({group, upper, lower, below}, cards));
    Transaction t(document.items());
    document.repackGrid(upper.id, document.cardOrder(upper.id, t), {}, t);
    EXPECT_EQ(frameIn(t, upper), Rect(0, 34, 704, 552));
    EXPECT_EQ(frameIn(t, lower).minY(), 586);  // touching, not 120 below
    EXPECT_EQ(frameIn(t, group).height(), 586 + 104 + 6);
    EXPECT_EQ(frameIn(t, below).minY(), 696 + 120);  // the group pushed its own sibling
}

// The index is signed and may lie outside the list: 99 becomes 2, behind both cards, and -5
// becomes 0.
TEST(DropIntoGrid, InsertsAtTheClampedIndex) {
    CanvasItem grid = regionItem(Rect(0, 0, 704, 318));
    std::vector<CanvasItem> cards = cardsIn(grid.id, 2);
    CanvasItem dropped = card(3000, 3000);
    BoardDocument document(joined({grid, dropped}, cards));
    struct Case {
        std::ptrdiff_t index;
        Point origin;
    };
    for (const Case c : {Case{99, {472, 72}}, Case{-5, {32, 72}}, Case{1, {252, 72}}}) {
        // One transaction for each case, so that the card comes from outside every time and
        // earlier drops don't lengthen the list.
        Transaction t(document.items());
        document.dropIntoGrid({dropped.id}, grid.id, c.index, t);
        EXPECT_EQ(frameIn(t, dropped).origin, c.origin) << c.index;
        EXPECT_EQ(t.find(dropped.id)->parentID, grid.id);
    }
}

// The flag picks the edge that moves. With true the right edge stays, so going from 704 to 484
// shifts the left one from 100 to 320; with false the left edge stays at 100.
TEST(SetGridColumns, ResizesAndRepacksInReadingOrder) {
    CanvasItem grid = regionItem(Rect(100, 0, 704, 318));
    std::vector<CanvasItem> cards = cardsIn(grid.id, 3, {132, 72});
    BoardDocument document(joined({grid}, cards));
    const ItemMap original = document.items();

    document.perform("Columns", [&](Transaction& t) { document.setGridColumns(grid.id, 2, true, t); });
    EXPECT_EQ(document.find(grid.id)->frame, Rect(320, 0, 484, 552));  // right edge stays at 804
    // The third card no longer fits the first row and starts the second, at x 320 + 32 and y 72 +
    // 234.
    EXPECT_EQ(document.find(cards[2].id)->frame.origin, (Point{352, 306}));
    document.undo();
    EXPECT_EQ(document.items(), original);

    // The undo has brought back three columns, so this starts from the first layout. One column
    // stacks the three cards: 72 + 3 * 234 - 20 + 32 = 786.
    Transaction left(document.items());
    document.setGridColumns(grid.id, 1, false, left);
    EXPECT_EQ(frameIn(left, grid), Rect(100, 0, 264, 786));
}

// Rows share their group's width, so asking a row for four columns widens the group to 64 + 880 -
// 20 = 924 and both rows with it, the empty one included. The right edge stays at 704, which puts
// the left one at -220. Three cards still fill a single row, so no height changes.
TEST(SetGridColumns, ARowChangesItsGroup) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 462));
    CanvasItem upper = rowItem(Rect(0, 34, 704, 318), group.id);
    CanvasItem lower = rowItem(Rect(0, 352, 704, 104), group.id);
    BoardDocument document(joined({group, upper, lower}, cardsIn(upper.id, 3, {32, 106})));
    Transaction t(document.items());
    document.setGridColumns(upper.id, 4, true, t);
    EXPECT_EQ(frameIn(t, group), Rect(-220, 0, 924, 462));
    EXPECT_EQ(frameIn(t, upper), Rect(-220, 34, 924, 318));
    EXPECT_EQ(frameIn(t, lower), Rect(-220, 352, 924, 104));
}

// Three requests that must leave the transaction empty. Three columns ask for 704, just 0.4 from
// the present width; the label keeps the second region from being a grid; the last id isn't on the
// board.
TEST(SetGridColumns, LeavesOtherRegionsAndTinyChangesAlone) {
    CanvasItem grid = regionItem(Rect(0, 0, 704.4, 318));
    CanvasItem mixed = regionItem(Rect(1000, 0, 704, 318));
    BoardDocument document({grid, mixed, card(32, 72, grid.id), labelItem(Rect(1032, 72, 100, 30), mixed.id)});
    Transaction t(document.items());
    document.setGridColumns(grid.id, 3, false, t);
    document.setGridColumns(mixed.id, 1, false, t);
    document.setGridColumns(UUID::random(), 1, false, t);
    EXPECT_TRUE(t.pending().empty());
}

TEST(TidyGridRegions, RepacksOnlyOverlappingGridsWithoutRecording) {
    CanvasItem touching = regionItem(Rect(0, 0, 704, 318));
    CanvasItem a = card(32, 72, touching.id);
    CanvasItem b = card(232, 72, touching.id);  // shares an edge with a
    CanvasItem c = card(32, 286, touching.id);  // shares an edge below a
    BoardDocument document({touching, a, b, c});
    int calls = 0;
    document.setOnChange([&](const ChangeNotice&) { ++calls; });
    // b sits at 232 and not at its packed place of 252, but being off a slot is no reason to
    // repack. Without an overlap nothing changes and no notice goes out.
    EXPECT_FALSE(document.tidyGridRegions());
    EXPECT_EQ(calls, 0);

    CanvasItem overlapping = regionItem(Rect(0, 1000, 704, 318));
    CanvasItem d = card(32, 1072, overlapping.id);
    CanvasItem e = card(230, 1284, overlapping.id);  // 2 across and 2 down into d
    CanvasItem neighbour = card(0, 1400);
    document.perform("Add", [&](Transaction& t) {
        for (const CanvasItem& item : {overlapping, d, e, neighbour}) t.set(item);
    });
    // Taking the dirty ids here empties the set, so that the one read after the tidy holds nothing
    // but the tidy's own changes. The four are the items just added.
    const std::size_t dirtyBefore = document.takeDirty().size();
    EXPECT_EQ(dirtyBefore, 4u);
    EXPECT_TRUE(document.tidyGridRegions());
    // Reading order is kept: d comes first and stays, and e moves up beside it, 220 to the right.
    EXPECT_EQ(document.find(e.id)->frame.origin, (Point{252, 1072}));
    EXPECT_EQ(document.find(overlapping.id)->frame.height(), 318);  // shrank: nothing pushed
    // The region ends at 1318, only 82 above this card and less than the 120 a push would leave.
    // Closeness alone moves nothing; the region has to grow.
    EXPECT_EQ(document.find(neighbour.id)->frame.origin.y, 1400);
    EXPECT_EQ(document.find(b.id)->frame, b.frame);
    EXPECT_EQ(document.undoName(), "Add");  // the tidy is not on the stack
    EXPECT_FALSE(document.canRedo());
    EXPECT_EQ(asSet(document.takeDirty()), IDSet({e.id}));  // d and the height were already right
    EXPECT_FALSE(document.tidyGridRegions());
}

TEST(TidyGridRegions, CardsTooSmallToShrinkOverlapOnlyWhatShrinksOntoThem) {
    // Shrunk by a point on every side, a card 2 points or less across is
    // nothing: two such cards on one spot do not overlap, a big one over them does.
    CanvasItem grid = regionItem(Rect(0, 0, 264, 318));
    CanvasItem a = CanvasItem::file("/files/a", {32, 72}, {1, 1});
    CanvasItem b = CanvasItem::file("/files/b", {32, 72}, {2, 2});
    a.parentID = grid.id;
    b.parentID = grid.id;
    BoardDocument document({grid, a, b});
    EXPECT_FALSE(document.tidyGridRegions());

    // This card spans (20, 60) to (220, 274) and so contains both small ones. Being large, it
    // still has an area after shrinking.
    CanvasItem cover = card(20, 60, grid.id);
    document.perform("Add", [&](Transaction& t) { t.set(cover); });
    EXPECT_TRUE(document.tidyGridRegions());
}

TEST(TidyGridRegions, OverlapsAreFoundAcrossCellEdgesNegativeCoordinatesAndHugeCards) {
    struct Case {
        const char* name;
        Rect first;
        Rect second;
        bool overlapping;
    };
    // Each pair lies where a search by cells could miss or invent an overlap. The first two meet
    // around zero, where rounding towards zero instead of down would put small negative and
    // positive coordinates into one cell: the first pair overlaps by 20 across and 14 down, the
    // second shares an edge at x 0. The infinite card spans more cells than can be walked one by
    // one.
    const std::vector<Case> cases{
        {"across a cell edge below zero", Rect(-300, -300, 200, 214), Rect(-120, -100, 200, 214), true},
        {"side by side across a cell edge", Rect(-200, 0, 200, 214), Rect(0, 0, 200, 214), false},
        {"a huge card over a small one far off", Rect(-1e6, -1e6, 2e6, 2e6), Rect(5e5, 5e5, 200, 214), true},
        {"a huge card beside a small one", Rect(0, 0, 2e6, 2e6), Rect(-300, 0, 200, 214), false},
        {"a card of infinite width", Rect(0, 0, INFINITY, 214), Rect(1e9, 100, 200, 214), true},
    };
    for (const Case& c : cases) {
        CanvasItem grid = regionItem(Rect(-2e6, -2e6, 5e6, 5e6));
        CanvasItem a = CanvasItem::file("/files/a", c.first.origin, c.first.size);
        CanvasItem b = CanvasItem::file("/files/b", c.second.origin, c.second.size);
        a.parentID = grid.id;
        b.parentID = grid.id;
        BoardDocument document({grid, a, b});
        // The return value tells whether an overlap was found, as a grid without one is left
        // alone.
        EXPECT_EQ(document.tidyGridRegions(), c.overlapping) << c.name;
    }
}

TEST(TidyGridRegions, AWideGridFindsTheOneOverlapAmongHundredsOfCards) {
    // 40 columns by 15 rows, each card 200 by 214 with 20 points between.
    struct Case {
        const char* name;
        int moved;  // card index nudged, -1 for none
        Point to;
        bool overlapping;
    };
    // Card 57 is in row 1, column 17; shifted by 150 it reaches 130 into its neighbour at 3960.
    // Card 599 lands on card 0, at the other end of the list, so comparing cards next to each
    // other in the list would miss it. Card 300 goes to x 13580, beyond the last column's end at
    // 8780, and touches nothing.
    const std::vector<Case> cases{
        {"every card apart", -1, {}, false},
        {"a card onto its right neighbour", 57, {17 * 220 + 150, 1 * 234}, true},
        {"the last card onto the first", 599, {100, 100}, true},
        {"a card into the gap of a far cell", 300, {39 * 220 + 5000, 14 * 234}, false},
    };
    for (const Case& c : cases) {
        // The extra 6000 keeps the card moved to 13580 inside the region.
        CanvasItem grid = regionItem(Rect(0, 0, 40 * 220 + 6000, 15 * 234 + 400));
        std::vector<CanvasItem> items{grid};
        for (int i = 0; i < 600; ++i) {
            // The row is a whole-number division, done before the cast: card 57 gets row 1, not
            // 1.425. Cards start at the region's corner and not at its first slot, which is fine
            // here because only overlaps lead to a repack.
            Point origin{static_cast<double>(i % 40) * 220, static_cast<double>(i / 40) * 234};
            if (i == c.moved) origin = c.to;
            CanvasItem item = CanvasItem::file("/files/" + std::to_string(i), origin, Size{200, 214});
            item.parentID = grid.id;
            items.push_back(item);
        }
        BoardDocument document(items);
        EXPECT_EQ(document.tidyGridRegions(), c.overlapping) << c.name;
    }
}

// A width of 264 leaves one column, so the two overlapping cards end up one below the other and
// the grid needs 552 instead of 318. A tidy pushes like any other repack: 552 + 120 = 672.
TEST(TidyGridRegions, ARepackedGridThatGrowsPushesItsNeighbours) {
    CanvasItem grid = regionItem(Rect(0, 0, 264, 318));
    CanvasItem a = card(32, 72, grid.id);
    CanvasItem b = card(40, 80, grid.id);
    CanvasItem neighbour = card(0, 400);
    BoardDocument document({grid, a, b, neighbour});
    EXPECT_TRUE(document.tidyGridRegions());
    EXPECT_EQ(document.find(grid.id)->frame.height(), 552);
    EXPECT_EQ(document.find(neighbour.id)->frame.origin.y, 672);
}

namespace {

// A card that isn't on a board yet, at the origin and without a parent. place has to give it its
// position, its z and, where the source has one, its region.
CanvasItem converted(const std::string& path) {
    return CanvasItem::file(path, {0, 0}, CanvasItem::fileCardSize);
}

}  // namespace

// The cards start one gap right of the source, at 100 + 200 + 20 = 320, and go down from its top,
// the second at 50 + 214 + 20 = 284. Their z continues from the highest on the board, 12, and not
// from the source's 7, in the order given.
TEST(PlaceBeside, StacksRightOfATopLevelSourceAboveEverything) {
    CanvasItem source = card(100, 50, std::nullopt, 7);
    BoardDocument document({source, card(1000, 1000, std::nullopt, 12)});
    CanvasItem first = converted("/files/a.pdf");
    CanvasItem second = sized(converted("/files/b.png"), 100);
    std::vector<UUID> ids = document.place({first, second}, source.id);
    EXPECT_EQ(ids, (std::vector<UUID>{first.id, second.id}));
    EXPECT_EQ(document.find(first.id)->frame.origin, (Point{320, 50}));
    EXPECT_EQ(document.find(second.id)->frame.origin, (Point{320, 284}));
    EXPECT_EQ(document.find(first.id)->z, 13);
    EXPECT_EQ(document.find(second.id)->z, 14);
    // Placing adds no undo step. An unknown source or an empty list gives back no ids.
    EXPECT_FALSE(document.canUndo());
    EXPECT_TRUE(document.place({converted("/files/c")}, UUID::random()).empty());
    EXPECT_TRUE(document.place({}, source.id).empty());
}

// In a grid the source's place in the reading order counts, not the spot to its right. The new
// card comes second and the others move on by one slot, so the last wraps into a second row and
// the grid grows to 552.
TEST(PlaceBeside, FollowsTheSourceInItsGrid) {
    CanvasItem grid = regionItem(Rect(0, 0, 704, 318));
    std::vector<CanvasItem> cards = cardsIn(grid.id, 3);
    BoardDocument document(joined({grid}, cards));
    CanvasItem added = converted("/files/new.jpg");
    document.place({added}, cards[0].id);
    EXPECT_EQ(document.gridOrder(grid.id), (std::vector<UUID>{cards[0].id, added.id, cards[1].id, cards[2].id}));
    EXPECT_EQ(document.find(grid.id)->frame.height(), 552);
}

// A collapsed region is no grid, so nothing is packed: the card takes the source's own position
// and becomes a child of the same region.
TEST(PlaceBeside, UnderTheSourceInACollapsedRegion) {
    CanvasItem folded = regionItem(Rect(0, 0, 320, 360), std::nullopt, true);
    CanvasItem source = card(40, 90, folded.id);
    BoardDocument document({folded, source});
    CanvasItem added = converted("/files/new.jpg");
    document.place({added}, source.id);
    EXPECT_EQ(document.find(added.id)->frame.origin, (Point{40, 90}));
    EXPECT_EQ(document.find(added.id)->parentID, folded.id);
}

TEST(PlaceBeside, MovesAFileAlreadyInTheInboxAndRemovesTheEmptyInbox) {
    CanvasItem inbox = regionItem(Rect(0, 1000, 264, 318));
    inbox.role = RegionRole::inbox;
    CanvasItem waiting = card(32, 1072, inbox.id);
    CanvasItem group = regionItem(Rect(2000, 0, 264, 318));
    CanvasItem other = card(2032, 72, group.id);
    CanvasItem leaving = card(2032, 306, group.id);
    CanvasItem source = card(100, 50);
    BoardDocument document({inbox, waiting, group, other, leaving, source});

    // Both name files that already have a card. place moves that card and returns its id, while
    // the id of the card passed in doesn't reach the board, so callers must go by the returned
    // ids.
    CanvasItem again = converted(*waiting.path);
    CanvasItem alsoAgain = converted(*leaving.path);
    std::vector<UUID> ids = document.place({again, alsoAgain}, source.id);
    EXPECT_EQ(ids, (std::vector<UUID>{waiting.id, leaving.id}));
    // The waiting card was the only one in the inbox, so moving it out removes that region as
    // well.
    EXPECT_FALSE(document.find(inbox.id));
    EXPECT_EQ(document.find(waiting.id)->frame.origin, (Point{320, 50}));
    EXPECT_FALSE(document.find(waiting.id)->parentID);
    EXPECT_FALSE(document.find(again.id));
    // The group the other card left is repacked and keeps its remaining card.
    EXPECT_EQ(document.find(group.id)->frame.height(), 318);
    EXPECT_EQ(document.find(other.id)->parentID, group.id);
}

TEST(TidyGridRegions, AGridFoundTidyIsLookedAtAgainOnceItOrAnyOfItsItemsChanges) {
    // Each board is tidied once (nothing to do), then changed so that one grid
    // overlaps. The tidy that follows must repack exactly as a fresh copy of
    // the changed board would.
    CanvasItem grid = regionItem(Rect(0, 0, 704, 318));
    CanvasItem a = card(32, 72, grid.id);
    CanvasItem b = card(252, 72, grid.id);
    CanvasItem other = regionItem(Rect(1000, 0, 704, 318));
    CanvasItem c = card(1032, 72, other.id);
    CanvasItem folded = regionItem(Rect(0, 1000, 704, 318));
    folded.isCollapsed = true;
    CanvasItem d = card(32, 1072, folded.id);
    CanvasItem e = card(40, 1080, folded.id);  // overlaps d, left alone while folded
    CanvasItem wideNote = noteItem(Rect(1252, 72, 400, 200), other.id);  // keeps `other` out of the grids
    struct Case {
        const char* name;
        std::function<void(Transaction&)> change;
    };
    // The overlap comes about by a different route each time: a changed frame, a new child, a new
    // parent, the region's own state, and a child that stops being a misfit. Each must lead to a
    // look at the region concerned.
    const std::vector<Case> cases{
        {"a card moved onto its neighbour",
         [&](Transaction& t) { t.update(b.id, [](CanvasItem& card) { card.frame.origin = {40, 80}; }); }},
        {"an overlapping card added", [&](Transaction& t) { t.set(card(36, 76, grid.id)); }},
        {"a card moved in from another group",
         [&](Transaction& t) {
             // Parent and frame change together. The grid that gains the card has to be looked at
             // again although none of its earlier children changed.
             t.update(c.id, [&](CanvasItem& card) {
                 card.parentID = grid.id;
                 card.frame.origin = {34, 74};
             });
         }},
        {"a folded group unfolded", [&](Transaction& t) {
             t.update(folded.id, [](CanvasItem& region) { region.isCollapsed = false; });
         }},
        {"a note narrowed to a card's width over a card", [&](Transaction& t) {
             // At 200 the note fits a column, which makes the other region a grid for the first
             // time, and it now lies over the card at (1032, 72).
             t.update(wideNote.id, [&](CanvasItem& note) { note.frame = Rect(1040, 80, 200, 200); });
         }},
    };
    for (const Case& testCase : cases) {
        // Built anew for each case, so that changes don't add up. The tidy that follows is needed
        // too: without it there would be no earlier finding for the change to outdate.
        BoardDocument document({grid, a, b, other, c, wideNote, folded, d, e});
        EXPECT_FALSE(document.tidyGridRegions()) << testCase.name;
        document.perform("Change", testCase.change);
        std::vector<CanvasItem> changed;
        for (const auto& [id, item] : document.items()) changed.push_back(item);
        BoardDocument fresh(changed);

        EXPECT_TRUE(fresh.tidyGridRegions()) << testCase.name;
        EXPECT_TRUE(document.tidyGridRegions()) << testCase.name;
        EXPECT_EQ(document.items(), fresh.items()) << testCase.name;
        // A repacked board must count as tidy, or repeated tidying would go on changing it.
        EXPECT_FALSE(document.tidyGridRegions()) << testCase.name;
    }
}

// A first sync may note its new group as tidy without looking, so tidying
// after it must do exactly what it does on a copy of the board that knows
// nothing of earlier findings: before any change, and after a card inside
// the group was moved onto its neighbour.
TEST(TidyGridRegions, AFirstSyncsGroupIsTidiedAsACopyOfTheBoardWouldBe) {
    struct Case {
        const char* name;
        std::vector<CanvasItem> board;  // before the sync
    };
    CanvasItem farAway = noteItem(Rect(1e15, 0, 200, 200));  // the new group is looked at after all
    const std::vector<Case> cases{
        {"an empty board", {}},
        {"content near the origin", {card(-500, 40)}},
        {"content far out", {farAway}},
    };
    std::vector<FileInfo> files;
    // The odd files are images of 400 by 400, 1000, 1600 and 2200 pixels. No inode is given, as a
    // first sync has no earlier cards of this source to match.
    for (int i = 0; i < 9; ++i) {
        FileInfo file;
        file.path = "/files/f" + std::to_string(i) + (i % 2 ? ".png" : ".txt");
        // Drops the seven characters of the folder and its slash, which leaves names such as
        // f0.txt.
        file.name = file.path.substr(7);
        if (i % 2) {
            file.category = FileCategory::image;
            file.pixelSize = Size{400, 100.0 + 300 * i};  // media cards of several heights
        }
        files.push_back(file);
    }
    SourceFolder source{UUID::random(), "/files", std::nullopt, true};
    for (const Case& testCase : cases) {
        BoardDocument document(testCase.board);
        document.applySync(document.syncPlan(source, files), source);
        // Reads the document at the time of the call. It is called again after the move, because
        // the first copy lacks that change.
        auto copy = [&] {
            std::vector<CanvasItem> items;
            for (const auto& [id, item] : document.items()) items.push_back(item);
            return std::make_unique<BoardDocument>(items);
        };
        auto fresh = copy();
        // The two documents are separate, so tidying one doesn't affect the other. Whether
        // anything is repacked is left open; they just have to agree.
        EXPECT_EQ(document.tidyGridRegions(), fresh->tidyGridRegions()) << testCase.name;
        EXPECT_EQ(document.items(), fresh->items()) << testCase.name;

        const IDSet* cards = document.fileCardsOf(source.id);
        ASSERT_NE(cards, nullptr) << testCase.name;
        // Both are copies, so their frames stay as they were while the edit runs. The set's order
        // says nothing about places, so the two needn't be neighbours on the board.
        const CanvasItem first = *document.find(*cards->begin());
        const CanvasItem second = *document.find(*std::next(cards->begin()));
        document.perform("Move", false, [&](Transaction& t) {
            // Goes 8 points in from the first card's corner, so the result doesn't depend on which
            // two cards the set gave or how far apart they lay.
            t.update(second.id, [&](CanvasItem& card) { card.frame.origin = {first.frame.minX() + 8, first.frame.minY() + 8}; });
        });
        fresh = copy();
        EXPECT_EQ(document.tidyGridRegions(), fresh->tidyGridRegions()) << testCase.name;
        EXPECT_EQ(document.items(), fresh->items()) << testCase.name;
    }
}
