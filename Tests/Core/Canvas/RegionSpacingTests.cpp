/*
 * Checks that top-level regions end up at least 120 apart on one axis. Regions are given numbered
 * ids and fixed frames, the spacing is tidied, and their origins are read back from the document.
 * Of a pair that is too close, the later one moves by the shorter way, taking its contents along,
 * and the next pair is then judged from the new positions. The moves bypass the undo history, and
 * their number is limited.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Zero padding makes the ids sort like their numbers, which the tie between regions on one spot
// relies on. The text is 24 fixed characters plus 12 digits, and the 37th byte holds the
// terminator.
UUID idNumbered(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return *UUID::parse(text);
}

CanvasItem regionAt(double x, double y, int number, double width = 400, double height = 300) {
    CanvasItem region = regionItem(Rect(x, y, width, height));
    region.id = idNumbered(number);
    return region;
}

// The item serves only for its id; the origin comes from the document, so the item must be on the
// board.
Point originOf(const BoardDocument& document, const CanvasItem& item) { return document.find(item.id)->frame.origin; }

struct PairCase {
    const char* name;
    Point second;          // the second region's origin; the first is a 400 × 300 region at (0, 0)
    Point expectedSecond;  // where the separation leaves it
};

TEST(RegionSpacingTest, PushesTheLaterRegionOfATooClosePairTheShorterWay) {
    // A region 400 × 300 needs its neighbour at x 520 or y 420. From (450, 380) that is 70 across
    // or 40 down, so the neighbour goes down to 420.
    const PairCase cases[] = {
        {"120 apart across", {520, 0}, {520, 0}},
        {"120 apart down", {0, 420}, {0, 420}},
        {"120 apart across, overlapping down", {520, 100}, {520, 100}},
        {"gap of 100 across", {500, 0}, {520, 0}},
        {"gap of 50 down", {0, 350}, {0, 420}},
        {"equal moves go down", {100, 200}, {100, 420}},
        {"diagonal, too close on both axes", {450, 380}, {450, 420}},
    };
    for (const PairCase& pair : cases) {
        SCOPED_TRACE(pair.name);
        // The first region has the higher id, so pushing the second shows that position decides
        // before the id does.
        CanvasItem first = regionAt(0, 0, 2);
        CanvasItem second = regionAt(pair.second.x, pair.second.y, 1);
        BoardDocument document({first, second});
        document.tidyRegionSpacing();
        EXPECT_EQ(originOf(document, first), (Point{0, 0}));
        EXPECT_EQ(originOf(document, second), pair.expectedSecond);
    }
}

TEST(RegionSpacingTest, OfTwoRegionsInTheSamePlaceTheLaterIdMoves) {
    CanvasItem early = regionAt(10, 10, 1);
    CanvasItem late = regionAt(10, 10, 2);
    BoardDocument document({late, early});
    EXPECT_TRUE(document.tidyRegionSpacing());
    EXPECT_EQ(originOf(document, early), (Point{10, 10}));
    // Going right would take 520 and going down takes 420, so y becomes 10 + 420.
    EXPECT_EQ(originOf(document, late), (Point{10, 430}));
}

TEST(RegionSpacingTest, ResolvesOverlapsOneMoveAtATime) {
    CanvasItem a = regionAt(0, 0, 1);
    CanvasItem b = regionAt(100, 0, 2);
    CanvasItem c = regionAt(200, 0, 3);
    BoardDocument document({a, b, c});
    document.tidyRegionSpacing();
    // b goes down first (a tie), then c, no longer behind b, goes right of a.
    EXPECT_EQ(originOf(document, a), (Point{0, 0}));
    EXPECT_EQ(originOf(document, b), (Point{100, 420}));
    // Against a, region c needs 320 to the right or 420 down, so it goes right to 520.
    EXPECT_EQ(originOf(document, c), (Point{520, 0}));
}

TEST(RegionSpacingTest, MovesOnlyTopLevelRegionsWithTheirContents) {
    CanvasItem a = regionAt(0, 0, 1);
    CanvasItem nestedInA = regionAt(300, 50, 5, 90, 90);
    nestedInA.parentID = a.id;
    CanvasItem b = regionAt(500, 0, 2);
    CanvasItem nestedInB = regionAt(520, 20, 6, 100, 100);
    nestedInB.parentID = b.id;
    CanvasItem cardInB = card(650, 20, b.id);
    CanvasItem looseCard = card(480, 0);
    BoardDocument document({a, nestedInA, b, nestedInB, cardInB, looseCard});
    document.tidyRegionSpacing();
    EXPECT_EQ(originOf(document, b), (Point{520, 0}));
    EXPECT_EQ(originOf(document, nestedInB), (Point{540, 20}));
    EXPECT_EQ(originOf(document, cardInB), (Point{670, 20}));
    EXPECT_EQ(originOf(document, nestedInA), (Point{300, 50}));
    // The loose card overlaps b both before and after, yet it neither moves nor pushes.
    EXPECT_EQ(originOf(document, looseCard), (Point{480, 0}));
}

TEST(RegionSpacingTest, EveryRoleAndCollapsedRegionCounts) {
    CanvasItem inbox = regionAt(0, 0, 1);
    inbox.role = RegionRole::inbox;
    CanvasItem collapsed = regionAt(450, 0, 2, 320, 360);
    collapsed.isCollapsed = true;
    BoardDocument document({inbox, collapsed});
    EXPECT_TRUE(document.tidyRegionSpacing());
    // The gap of 50 is widened to 120, a move of 70 for the collapsed region.
    EXPECT_EQ(originOf(document, collapsed), (Point{520, 0}));
}

TEST(RegionSpacingTest, StaysOutOfTheUndoHistory) {
    CanvasItem a = regionAt(0, 0, 1);
    CanvasItem b = regionAt(500, 0, 2);
    CanvasItem loose = card(2000, 0);
    BoardDocument document({a, b, loose});
    document.perform("Move", moveBy(loose.id, 10, 0));
    document.perform("Move", moveBy(loose.id, 10, 0));
    // Two moves and one undo leave an entry on each side of the history, so the test can see that
    // tidying disturbs neither.
    document.undo();
    EXPECT_TRUE(document.tidyRegionSpacing());
    EXPECT_FALSE(document.tidyRegionSpacing());
    EXPECT_EQ(document.undoName(), "Move");
    EXPECT_EQ(document.redoName(), "Move");
    document.undo();
    // The spacing change outlives undoing what came before it.
    EXPECT_EQ(originOf(document, b), (Point{520, 0}));
}

TEST(RegionSpacingTest, SeparatingIgnoresRegionsMadeInTheSameTransaction) {
    CanvasItem a = regionAt(0, 0, 1);
    BoardDocument document({a});
    CanvasItem fresh = regionAt(10, 10, 2);
    document.perform("Add", [&](Transaction& t) {
        t.set(fresh);
        // The regions to part are those the document had before the transaction, so `fresh` keeps
        // its overlap with a. Code that adds a region has to place it clear of others itself.
        document.separateTopLevelRegions(t);
    });
    EXPECT_EQ(originOf(document, fresh), (Point{10, 10}));
}

// n regions on one spot take n(n-1)/2 moves to part: each level keeps one
// and sends the rest 420 down. 20 regions need 190 moves, 21 need 210.
std::size_t distinctOriginsAfterSeparating(int count) {
    std::vector<CanvasItem> regions;
    for (int i = 1; i <= count; ++i) regions.push_back(regionAt(0, 0, i));
    BoardDocument document(regions);
    // The transaction is never committed, so the origins have to be read from it rather than from
    // the document.
    Transaction transaction(document.items());
    document.separateTopLevelRegions(transaction);
    std::set<std::pair<double, double>> origins;
    for (const CanvasItem& region : regions) {
        Point origin = transaction.find(region.id)->frame.origin;
        origins.insert({origin.x, origin.y});
    }
    return origins.size();
}

TEST(RegionSpacingTest, StopsAfterTheMostMovesAllowed) {
    EXPECT_EQ(distinctOriginsAfterSeparating(20), 20u);
    // With 21 regions the limit strikes before the 210th move, so at least two still share an
    // origin.
    EXPECT_LT(distinctOriginsAfterSeparating(21), 21u);
}

}  // namespace
