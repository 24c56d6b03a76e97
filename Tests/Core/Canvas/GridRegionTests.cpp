/*
 * Checks the grid layout of a region's children against numbers worked out by hand: column counts,
 * what belongs in a grid, reading order, drop slots and packing. These build on one another, as
 * gridOrder yields a sequence of ids and packGrid lays such a sequence out in a Transaction,
 * moving the cards and setting the region's height. Queries work from the committed document, so
 * pending changes reach gridOrder through an extra argument, or after perform. Columns are 200
 * wide and 20 apart, inside padding of 32 and starting 72 below the region's top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

// A width of n columns is 64 of padding plus 220 each, less the last gap: three give 64 + 660 - 20
// = 704. Zero and negative counts are taken as one.
TEST(GridGeometry, WidthsAndColumns) {
    EXPECT_EQ(BoardDocument::gridWidth(1), 264);
    EXPECT_EQ(BoardDocument::gridWidth(3), 704);
    EXPECT_EQ(BoardDocument::gridWidth(0), 264);
    EXPECT_EQ(BoardDocument::gridWidth(-2), 264);

    struct Case {
        double width;
        int columns;
    };
    // NaN needs an answer of its own, as converting it to an int is undefined; it counts as one
    // column.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counting rounds down: 483 gives (483 - 44) / 220 = 1.99 and so one column, 484 exactly two.
    // A width too small for a card, such as 40, still gives one.
    const Case cases[] = {{264, 1}, {483, 1}, {484, 2}, {40, 1}, {704, 3}, {703.9, 2}, {nan, 1}};
    for (const Case& c : cases) {
        CanvasItem region = regionItem(Rect(0, 0, c.width, 300));
        EXPECT_EQ(BoardDocument::gridColumns(region), c.columns) << c.width;
    }
    // Going from columns to a width and back loses nothing, so no rounding error drops a column at
    // an exact width.
    for (int columns = 1; columns < 12; ++columns) {
        CanvasItem region = regionItem(Rect(0, 0, BoardDocument::gridWidth(columns), 300));
        EXPECT_EQ(BoardDocument::gridColumns(region), columns);
    }
}

// The kind counts as well as the width: a label of 200 is refused while a note of 200 fits, and
// half a point more makes the note too wide.
TEST(GridGeometry, WhatFitsAGrid) {
    CanvasItem region = regionItem(Rect(0, 0, 500, 500));
    EXPECT_TRUE(BoardDocument::fitsGrid(card(0, 0)));
    EXPECT_TRUE(BoardDocument::fitsGrid(noteItem(Rect(0, 0, 200, 90))));
    EXPECT_FALSE(BoardDocument::fitsGrid(noteItem(Rect(0, 0, 200.5, 180))));
    EXPECT_FALSE(BoardDocument::fitsGrid(labelItem(Rect(0, 0, 200, 40))));
    EXPECT_FALSE(BoardDocument::fitsGrid(region));
    EXPECT_FALSE(BoardDocument::fitsGrid(connectorItem(region.id, region.id)));
}

// One child that doesn't fit is enough to keep a region from being a grid. That holds for the
// label and for the rows group, whose child is itself a region, while the row inside it is a grid.
// A collapsed region isn't one even when empty, and the id of a card or of nothing answers false.
TEST(GridGeometry, WhichRegionsAreGrids) {
    CanvasItem empty = regionItem(Rect(0, 0, 500, 500));
    CanvasItem collapsed = regionItem(Rect(600, 0, 320, 360), std::nullopt, true);
    CanvasItem mixed = regionItem(Rect(0, 600, 500, 500));
    CanvasItem withLabel = regionItem(Rect(600, 600, 500, 500));
    CanvasItem rowsGroup = regionItem(Rect(0, 1200, 704, 500));
    CanvasItem row = regionItem(Rect(0, 1234, 704, 104), rowsGroup.id);
    row.role = RegionRole::row;
    CanvasItem lone = card(2000, 0);
    BoardDocument document({empty, collapsed, mixed, card(32, 672, mixed.id), noteItem(Rect(252, 672, 200, 100), mixed.id),
                            withLabel, card(632, 672, withLabel.id), labelItem(Rect(632, 900, 100, 30), withLabel.id),
                            rowsGroup, row, lone});
    EXPECT_TRUE(document.isGridRegion(empty.id));
    EXPECT_FALSE(document.isGridRegion(collapsed.id));
    EXPECT_TRUE(document.isGridRegion(mixed.id));
    EXPECT_FALSE(document.isGridRegion(withLabel.id));
    EXPECT_FALSE(document.isGridRegion(rowsGroup.id));
    EXPECT_TRUE(document.isGridRegion(row.id));
    EXPECT_FALSE(document.isGridRegion(lone.id));
    EXPECT_FALSE(document.isGridRegion(UUID::random()));
}

// The count of children that don't fit a grid follows a note through edits:
// into another region, out of fitting and back, out to the top level and off
// the board. After each, the document answers as one loaded afresh.
TEST(GridGeometry, GridRegionsFollowTheirOffGridChildrenThroughEdits) {
    // The left region starts with a note of 300, too wide for a column, and is no grid; the right
    // one holds a note of 200 and is one.
    const CanvasItem left = regionItem(Rect(0, 0, 500, 500));
    const CanvasItem right = regionItem(Rect(600, 0, 500, 500));
    const CanvasItem wide = noteItem(Rect(32, 72, 300, 100), left.id);
    const CanvasItem narrow = noteItem(Rect(632, 72, 200, 100), right.id);
    BoardDocument document({left, right, card(32, 306, left.id), wide, narrow});
    struct Step {
        const char* what;
        std::function<void(Transaction&)> edit;
        bool leftIsGrid, rightIsGrid;
    };
    // The width is captured by value, because the returned function runs after the parameter is
    // gone.
    const auto resize = [](double width) { return [width](CanvasItem& item) { item.frame.size.width = width; }; };
    // The steps run one after another on a single document, so their order matters: each
    // expectation depends on where the earlier steps left the two notes.
    const Step steps[] = {
        {"the wide note moves to the right", [&](Transaction& t) { t.update(wide.id, [&](CanvasItem& item) { item.parentID = right.id; }); }, true, false},
        {"the wide note narrows", [&](Transaction& t) { t.update(wide.id, resize(200)); }, true, true},
        {"the narrow note widens", [&](Transaction& t) { t.update(narrow.id, resize(300)); }, true, false},
        {"both move left, one narrowing", [&](Transaction& t) {
             // Both notes change width and region in one edit. The narrow one arrives on the left
             // at 200 and fits, the wide one arrives at 300 and doesn't, so the left has one
             // misfit and the right none. Counting with the old width or the old parent of either
             // would get this wrong.
             t.update(narrow.id, [&](CanvasItem& item) { item.parentID = left.id; item.frame.size.width = 200; });
             t.update(wide.id, [&](CanvasItem& item) { item.parentID = left.id; item.frame.size.width = 300; });
         }, false, true},
        {"the wide note leaves for the top level", [&](Transaction& t) { t.update(wide.id, [](CanvasItem& item) { item.parentID.reset(); }); }, true, true},
        {"it comes back wide", [&](Transaction& t) { t.update(wide.id, [&](CanvasItem& item) { item.parentID = right.id; }); }, true, false},
        {"it is deleted", [&](Transaction& t) { t.remove(wide.id); }, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        document.perform(step.what, step.edit);
        EXPECT_EQ(document.isGridRegion(left.id), step.leftIsGrid);
        EXPECT_EQ(document.isGridRegion(right.id), step.rightIsGrid);
        // A document built from the same items counts its children from nothing, so a count that
        // went astray during the edits shows up as a difference.
        std::vector<CanvasItem> items;
        for (const auto& [id, item] : document.items()) items.push_back(item);
        const BoardDocument fresh(items);
        EXPECT_EQ(fresh.isGridRegion(left.id), step.leftIsGrid);
        EXPECT_EQ(fresh.isGridRegion(right.id), step.rightIsGrid);
    }
    // Undone all the way, the regions are as they were loaded.
    while (document.canUndo()) document.undo();
    EXPECT_FALSE(document.isGridRegion(left.id));
    EXPECT_TRUE(document.isGridRegion(right.id));
}

// Places that read alike are ordered by id, in the order a reading keeps
// between edits as in a fresh one: cards read once in one order, then moved
// onto one spot, come out as a fresh document reads them.
TEST(GridOrder, KeptOrderBreaksTiesByIdAsAFreshReadingDoes) {
    const CanvasItem region = regionItem(Rect(0, 0, 704, 600));
    std::vector<CanvasItem> cards;
    for (int n = 3; n >= 1; --n) {  // the highest id reads first
        CanvasItem item = card(32 + (3 - n) * 220.0, 72, region.id);
        item.id = numberedID(n);
        cards.push_back(item);
    }
    BoardDocument document(joined({region}, cards));
    // This call has to come before the edits: it is the reading that the document may then keep.
    ASSERT_EQ(document.gridOrder(region.id), (std::vector<UUID>{numberedID(3), numberedID(2), numberedID(1)}));
    struct Case {
        const char* what;
        std::vector<int> moved;  // onto the first card's place, give or take a rounding
    };
    const Case cases[] = {{"two tie", {2}}, {"all three tie", {2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.perform(c.what, [&](Transaction& t) {
            // 72.3 rounds to the first card's 72 and x is equal, so the ids have to decide. The
            // second case starts from the result of the first: card 2 is already on the spot and
            // card 1 joins it.
            for (int n : c.moved) t.update(numberedID(n), [](CanvasItem& item) { item.frame.origin = {32, 72.3}; });
        });
        std::vector<CanvasItem> items;
        for (const auto& [id, item] : document.items()) items.push_back(item);
        const BoardDocument fresh(items);
        EXPECT_EQ(document.gridOrder(region.id), fresh.gridOrder(region.id));
    }
}

// Tops are rounded to whole points, then x decides. 10.4 becomes 10 and 10.6 becomes 11, so
// upperRight leads although it lies far to the right; 29.6 and 30.4 both become 30 and count as
// one row, read from the left.
TEST(GridOrder, ReadingOrderRoundsTops) {
    CanvasItem region = regionItem(Rect(0, 0, 2000, 2000));
    CanvasItem upperRight = card(900, 10.4, region.id);
    CanvasItem lowerLeft = card(10, 10.6, region.id);
    CanvasItem sameRowRight = card(500, 29.6, region.id);
    CanvasItem sameRowLeft = card(300, 30.4, region.id);
    BoardDocument document({region, lowerLeft, upperRight, sameRowRight, sameRowLeft});
    std::vector<UUID> expected{upperRight.id, lowerLeft.id, sameRowLeft.id, sameRowRight.id};
    EXPECT_EQ(document.gridOrder(region.id), expected);
    // Ids in the second argument are left out, and the rest keep their order.
    EXPECT_EQ(document.gridOrder(region.id, {lowerLeft.id}),
              (std::vector<UUID>{upperRight.id, sameRowLeft.id, sameRowRight.id}));
}

// Queries read the committed children; the items themselves come through the transaction.
TEST(GridOrder, ReadsCommittedChildrenThroughTheTransaction) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 600));
    CanvasItem first = card(32, 72, region.id);
    CanvasItem second = card(252, 72, region.id);
    CanvasItem leaving = card(472, 72, region.id);
    CanvasItem removed = card(32, 306, region.id);
    CanvasItem outside = card(2000, 0);
    BoardDocument document({region, first, second, leaving, removed, outside});
    Transaction transaction(document.items());
    transaction.update(second.id, [](CanvasItem& item) { item.frame.origin = {10, 0}; });  // now reads first
    // The committed children are looked at through the transaction, and one whose parent is no
    // longer this region drops out.
    transaction.update(leaving.id, [](CanvasItem& item) { item.parentID.reset(); });
    transaction.update(outside.id, [&](CanvasItem& item) { item.parentID = region.id; });
    transaction.remove(removed.id);

    // The newcomer is not listed; the removed card falls back to its committed self.
    EXPECT_EQ(document.gridOrder(region.id, {}, &transaction),
              (std::vector<UUID>{second.id, first.id, removed.id}));
    // None of the changes above were performed, so without the transaction the same query gives
    // the board as it was.
    EXPECT_EQ(document.gridOrder(region.id), (std::vector<UUID>{first.id, second.id, leaving.id, removed.id}));
}

// The nearest card's centre is compared with the point, and the larger of the two distances
// decides between before and after. b spans (252, 72) to (452, 286), so its centre is (352, 179).
// The point (300, 290) is 52 to the left but 111 below, so below wins and gives the slot after b.
TEST(GridInsertion, SlotUnderThePoint) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 600));
    CanvasItem a = card(32, 72, region.id);
    CanvasItem b = card(252, 72, region.id);
    CanvasItem c = card(472, 72, region.id);
    CanvasItem empty = regionItem(Rect(1000, 0, 264, 104));
    BoardDocument document({region, a, b, c, empty});
    struct Case {
        Point point;
        std::size_t index;
    };
    const Case cases[] = {
        {{352, 179}, 2},    // b's centre counts as after b
        {{351, 179}, 1},    // just left of b's centre
        {{352, 178}, 1},    // just above: the vertical test decides, before b
        {{300, 290}, 2},    // below b, further off vertically than across
        {{0, 0}, 0},        // nearest is a, up and left
        {{2000, 179}, 3},   // far right of c
    };
    for (const Case& x : cases)
        EXPECT_EQ(document.gridInsertionIndex(region.id, x.point), x.index) << x.point.x << "," << x.point.y;
    // With b left out, the point is 220 from the centres of both a and c. After a and before c are
    // the same slot, so the tie has no effect.
    EXPECT_EQ(document.gridInsertionIndex(region.id, {352, 179}, {b.id}), 1u);  // nearest is now a or c
    EXPECT_EQ(document.gridInsertionIndex(empty.id, {1100, 50}), 0u);
}

// Each card goes to the column that ends highest. The columns start at x 132, 352 and 572, all at
// y 50 + 72 = 122. After three cards the next free places are 542, 356 and 356, so the note takes
// the second column. That moves it on to 476, and the stray card takes the third.
TEST(PackGrid, MasonryInColumnsUnderTheHeader) {
    CanvasItem region = regionItem(Rect(100, 50, 704, 120));
    CanvasItem tall = sized(card(0, 0, region.id), 400);
    CanvasItem a = card(0, 0, region.id);
    CanvasItem b = card(0, 0, region.id);
    CanvasItem note = noteItem(Rect(0, 0, 200, 100), region.id);
    CanvasItem stray = card(5000, 5000);  // made a child by the packing
    BoardDocument document({region, tall, a, b, note, stray});
    Transaction transaction(document.items());
    std::optional<Rect> before =
        document.packGrid(region.id, {tall.id, a.id, b.id, note.id, stray.id}, {}, transaction);
    // The returned frame is the region's from before the packing, so a caller can compare it with
    // the new one.
    EXPECT_EQ(before, region.frame);
    EXPECT_EQ(transaction.find(tall.id)->frame, Rect(132, 122, 200, 400));
    EXPECT_EQ(transaction.find(a.id)->frame, Rect(352, 122, 200, 214));
    EXPECT_EQ(transaction.find(b.id)->frame, Rect(572, 122, 200, 214));
    EXPECT_EQ(transaction.find(note.id)->frame, Rect(352, 356, 200, 100));  // a and b end level: leftmost
    EXPECT_EQ(transaction.find(stray.id)->frame, Rect(572, 356, 200, 214));
    EXPECT_EQ(transaction.find(stray.id)->parentID, region.id);
    // The deepest column (the stray card's) ends at 590, less its gap, plus padding.
    EXPECT_EQ(transaction.find(region.id)->frame, Rect(100, 50, 704, 590 - 20 - 50 + 32));
}

// The width isn't snapped to whole columns: 500.5 stays. With no cards the height is 72 + 32 =
// 104. An id that isn't on the board gives no frame back.
TEST(PackGrid, EmptyOrderKeepsWidthAndSetsLeastHeight) {
    CanvasItem region = regionItem(Rect(0, 0, 500.5, 900));
    BoardDocument document({region});
    Transaction transaction(document.items());
    EXPECT_EQ(document.packGrid(region.id, {}, {}, transaction), region.frame);
    EXPECT_EQ(transaction.find(region.id)->frame, Rect(0, 0, 500.5, 104));
    EXPECT_EQ(document.packGrid(UUID::random(), {}, {}, transaction), std::nullopt);
}

// Ids in the third argument hold a slot of their own height but are neither moved nor made
// children. An id that isn't on the board holds a slot too, without an item being created for it.
// With a single column, each of these slots pushes b further down.
TEST(PackGrid, FloatingAndUnknownCardsKeepTheirSlots) {
    CanvasItem region = regionItem(Rect(0, 0, 264, 100));
    CanvasItem dragged = card(900, 900);
    CanvasItem a = sized(card(0, 0, region.id), 100);
    CanvasItem b = card(0, 0, region.id);
    BoardDocument document({region, dragged, a, b});
    Transaction transaction(document.items());
    UUID missing = UUID::random();
    document.packGrid(region.id, {a.id, dragged.id, missing, b.id}, {dragged.id}, transaction);
    EXPECT_EQ(transaction.find(dragged.id)->frame, dragged.frame);
    EXPECT_FALSE(transaction.find(dragged.id)->parentID);
    EXPECT_EQ(transaction.find(a.id)->frame.origin, (Point{32, 72}));
    // a 100, the dragged card 214, the unknown id a default 214, each 20 apart.
    EXPECT_EQ(transaction.find(b.id)->frame.origin, (Point{32, 72 + 120 + 234 + 234}));
    EXPECT_FALSE(transaction.find(missing));
    EXPECT_EQ(transaction.find(region.id)->frame.height(), 72 + 120 + 234 + 234 + 214 + 32);
}

// An infinite width gives no usable column count, and two cards can fill at most two columns. The
// second card lands in the second column, as it would in a region of ordinary width.
TEST(PackGrid, HugeWidthDoesNotAllocateColumns) {
    CanvasItem region = regionItem(Rect(0, 0, std::numeric_limits<double>::infinity(), 100));
    CanvasItem a = card(0, 0, region.id);
    CanvasItem b = card(0, 0, region.id);
    BoardDocument document({region, a, b});
    Transaction transaction(document.items());
    document.packGrid(region.id, {a.id, b.id}, {}, transaction);
    EXPECT_EQ(transaction.find(b.id)->frame.origin, (Point{252, 72}));
}

TEST(PackGrid, AsAnEditUndoesExactly) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 900));
    CanvasItem a = card(40, 500, region.id);
    CanvasItem b = card(300, 80, region.id);
    BoardDocument document({region, a, b});
    // A copy, since the edit changes the document's own map.
    const ItemMap original = document.items();
    Edit edit = document.perform("Tidy Up", [&](Transaction& t) {
        // The order is read first and then packed, so cards keep their sequence: b at 80 comes
        // before a at 500 and gets the first slot.
        document.packGrid(region.id, document.gridOrder(region.id, {}, &t), {}, t);
    });
    // The two cards and the region, whose height falls from 900 to 318, make up one undo step.
    EXPECT_EQ(edit.size(), 3u);
    EXPECT_EQ(document.find(b.id)->frame.origin, (Point{32, 72}));
    EXPECT_EQ(document.find(a.id)->frame.origin, (Point{252, 72}));
    document.undo();
    EXPECT_EQ(document.items(), original);
    EXPECT_FALSE(document.canUndo());
    document.redo();
    EXPECT_EQ(document.find(region.id)->frame.height(), 72 + 214 + 32);
}
