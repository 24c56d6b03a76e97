/*
 * Checks the read-only queries of BoardDocument on small boards built by hand: hit testing, region
 * lookup, hiding, depth, tree walks, bounds and highest z. Items are linked only by parentID, so
 * the tests make nested, orphaned and even circular boards by setting that field before the
 * document is built. Results are reduced to ids or sets of ids, which keeps the checks free of
 * item order except where order is the point. Many of the expected numbers follow from a card
 * being 200 wide and 214 high.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Keeps "nothing found" as nullopt, so one EXPECT_EQ can check both a hit and a miss.
std::optional<UUID> idOf(const std::optional<CanvasItem>& item) {
    return item ? std::optional<UUID>(item->id) : std::nullopt;
}

IDSet idsOf(const std::vector<CanvasItem>& items) {
    IDSet ids;
    for (const CanvasItem& item : items) ids.insert(item.id);
    return ids;
}

// Regions nested `count` deep, outermost first, each 10 inside the last.
std::vector<CanvasItem> nestedRegions(int count) {
    std::vector<CanvasItem> chain;
    for (int i = 0; i < count; ++i) {
        // The parent is read from the region added last, which makes an item's index equal its
        // number of ancestors: chain[5] lies at (50, 50), is 1900 wide and has five.
        std::optional<UUID> parent = chain.empty() ? std::nullopt : std::optional<UUID>(chain.back().id);
        chain.push_back(regionItem(Rect(i * 10, i * 10, 2000 - i * 20, 2000 - i * 20), parent));
    }
    return chain;
}

}  // namespace

TEST(DocumentHitTest, CardBeatsRegionWhateverItsZ) {
    CanvasItem region = regionItem(Rect(0, 0, 1000, 1000));
    // The high z would put the region on top if z alone decided. The second point, (900, 900), is
    // outside the card and shows that the region can still be hit.
    region.z = 50;
    CanvasItem inside = card(100, 100, region.id);
    BoardDocument document({region, inside});
    EXPECT_EQ(idOf(document.hitTest({150, 150})), inside.id);
    EXPECT_EQ(idOf(document.hitTest({900, 900})), region.id);
}

TEST(DocumentHitTest, EdgesAndStacking) {
    CanvasItem low = card(100, 100, std::nullopt, 1);
    CanvasItem high = card(250, 100, std::nullopt, 2);
    // The cards span x 100 to 300 and 250 to 450, both y 100 to 314. A frame holds its left and
    // top edges but not its right and bottom ones, so 299.5 lies in both cards and 450 in neither.
    BoardDocument document({low, high});
    struct Case {
        Point point;
        std::optional<UUID> expected;
    };
    const Case cases[] = {
        {{100, 100}, low.id},      // left and top edges belong to the card
        {{299.5, 150}, high.id},   // overlap: higher z wins
        {{450, 150}, std::nullopt},  // right edge of `high`
        {{120, 314}, std::nullopt},  // bottom edge of `low`
        {{99.999, 150}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(idOf(document.hitTest(c.point)), c.expected) << c.point.x << "," << c.point.y;
}

// Cards level in z go to the lowest id, however the index came to hold them.
TEST(DocumentHitTest, TiesDoNotDependOnEditHistory) {
    CanvasItem first = card(100, 100), second = card(100, 100);
    // Makes sure `first` has the lower id, whichever order the ids came in.
    if (second.id < first.id) std::swap(first, second);
    BoardDocument document({first, second});
    EXPECT_EQ(idOf(document.hitTest({150, 150})), first.id);
    document.perform("Away", moveBy(first.id, 5000, 0));
    // The card ends exactly where it began, so only the edits in between could change the answer.
    document.perform("Back", moveBy(first.id, -5000, 0));
    EXPECT_EQ(idOf(document.hitTest({150, 150})), first.id);
}

TEST(DocumentHitTest, RegionsCompareByDepthOnly) {
    CanvasItem outer = regionItem(Rect(0, 0, 1000, 1000));
    outer.z = 10;
    CanvasItem inner = regionItem(Rect(100, 100, 400, 400), outer.id);
    // The inner region has the lower z and must still win, being deeper.
    inner.z = -10;
    CanvasItem collapsed = regionItem(Rect(600, 600, 320, 360), outer.id, true);
    CanvasItem hidden = card(610, 610, collapsed.id, 99);
    BoardDocument document({outer, inner, collapsed, hidden});
    EXPECT_EQ(idOf(document.hitTest({200, 200})), inner.id);
    // The point also lies in the hidden card, which spans 610 to 810 by 610 to 824 and has z 99,
    // so a hit on the collapsed region shows that its contents are passed over.
    EXPECT_EQ(idOf(document.hitTest({650, 650})), collapsed.id);
    EXPECT_EQ(idOf(document.hitTest({50, 50})), outer.id);
}

TEST(DocumentRegionAt, SkipsCollapsedExcludedAndTheirContent) {
    CanvasItem outer = regionItem(Rect(0, 0, 1000, 1000));
    CanvasItem inner = regionItem(Rect(100, 100, 400, 400), outer.id);
    CanvasItem innermost = regionItem(Rect(150, 150, 100, 100), inner.id);
    CanvasItem collapsed = regionItem(Rect(600, 600, 320, 360), outer.id, true);
    CanvasItem aCard = card(300, 300, inner.id);
    BoardDocument document({outer, inner, innermost, collapsed, aCard});
    EXPECT_EQ(idOf(document.region({200, 200})), innermost.id);
    EXPECT_EQ(idOf(document.region({350, 350})), inner.id);  // cards are not regions
    // The collapsed region covers this point but is skipped, so the answer is the region around
    // it.
    EXPECT_EQ(idOf(document.region({650, 650})), outer.id);
    EXPECT_EQ(idOf(document.region({200, 200}, {innermost.id})), inner.id);
    // Excluding a region excludes what is nested in it: innermost also holds this point and is not
    // named, yet the answer is outer.
    EXPECT_EQ(idOf(document.region({200, 200}, {inner.id})), outer.id);
    EXPECT_EQ(idOf(document.region({200, 200}, {outer.id})), std::nullopt);
    EXPECT_EQ(idOf(document.region({2000, 2000})), std::nullopt);
}

TEST(DocumentHiding, FollowsTheParentChain) {
    CanvasItem top = regionItem(Rect(0, 0, 1000, 1000), std::nullopt, true);
    CanvasItem middle = regionItem(Rect(10, 10, 500, 500), top.id);
    CanvasItem deep = card(20, 20, middle.id);
    // The parent id matches no item on the board. The walk up ends there, and the card counts as
    // visible.
    CanvasItem orphan = card(2000, 0, UUID::random());
    CanvasItem loose = card(3000, 0);
    BoardDocument document({top, middle, deep, orphan, loose});
    EXPECT_FALSE(document.isHidden(top.id));  // its own collapse does not hide it
    EXPECT_TRUE(document.isHidden(middle.id));
    EXPECT_TRUE(document.isHidden(deep.id));  // grandparent collapsed, parent open
    EXPECT_FALSE(document.isHidden(orphan.id));
    EXPECT_FALSE(document.isHidden(loose.id));
    EXPECT_FALSE(document.isHidden(UUID::random()));
    EXPECT_EQ(idsOf(document.visibleItems(Rect(-100, -100, 5000, 5000))), IDSet({top.id, orphan.id, loose.id}));
    // The right edge is that of the loose card, 3000 + 200. The height is the collapsed region's
    // whole frame of 1000.
    EXPECT_EQ(document.contentBounds(), Rect(0, 0, 3200, 1000));
}

TEST(DocumentDepth, CountsParentsUpToTheLimit) {
    std::vector<CanvasItem> chain = nestedRegions(70);
    chain.front().isCollapsed = true;
    CanvasItem orphan = card(0, 5000, UUID::random());
    std::vector<CanvasItem> all = chain;
    all.push_back(orphan);
    BoardDocument document(all);
    // The last of the 70 regions has 69 ancestors, so this is the cap and not the true depth.
    EXPECT_EQ(document.depth(chain.back().id), 64);
    EXPECT_EQ(document.depth(chain[5].id), 5);
    EXPECT_EQ(document.depth(chain.front().id), 0);
    EXPECT_EQ(document.depth(orphan.id), 1);  // a missing parent still counts
    EXPECT_EQ(document.depth(UUID::random()), 0);
    // Hiding looks 64 regions up, so a collapse further up does not reach.
    EXPECT_TRUE(document.isHidden(chain[64].id));
    // Region 0 is 65 steps up from here, one more than the walk takes; from chain[64] it is
    // exactly 64.
    EXPECT_FALSE(document.isHidden(chain[65].id));
}

TEST(DocumentTree, ChildrenAndDescendants) {
    CanvasItem top = regionItem(Rect(0, 0, 1000, 1000));
    CanvasItem sub = regionItem(Rect(10, 10, 500, 500), top.id);
    CanvasItem a = card(20, 20, sub.id), b = card(600, 20, top.id), c = card(30, 300, sub.id);
    BoardDocument document({top, sub, a, b, c});
    EXPECT_EQ(idsOf(document.children(top.id)), IDSet({sub.id, b.id}));
    EXPECT_TRUE(document.children(a.id).empty());
    EXPECT_TRUE(document.descendants(a.id).empty());

    std::vector<UUID> listed = document.descendants(top.id);
    // Together with the set comparison below, the size shows that no item is listed twice. It is
    // an ASSERT because the indexing further down relies on it.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(IDSet(listed.begin(), listed.end()), IDSet({sub.id, a.id, b.id, c.id}));
    // Pre-order: sub's children follow sub directly.
    std::size_t at = std::find(listed.begin(), listed.end(), sub.id) - listed.begin();
    // Guards listed[at + 1] and listed[at + 2]. If sub were not found, `at` would be 4 and the
    // test would stop here.
    ASSERT_LE(at + 3, listed.size());
    EXPECT_EQ(IDSet({listed[at + 1], listed[at + 2]}), IDSet({a.id, c.id}));
}

TEST(DocumentTree, ParentCycleEndsEveryWalk) {
    CanvasItem x = regionItem(Rect(0, 0, 500, 500));
    CanvasItem y = regionItem(Rect(0, 0, 400, 400), x.id);
    CanvasItem z = card(10, 10, y.id);
    // Set only now because y needed the id of x first.
    x.parentID = y.id;  // damaged: x and y enclose each other
    CanvasItem self = regionItem(Rect(1000, 0, 100, 100));
    self.parentID = self.id;
    BoardDocument document({x, y, z, self});

    std::vector<UUID> fromX = document.descendants(x.id);
    EXPECT_EQ(IDSet(fromX.begin(), fromX.end()), IDSet({y.id, z.id}));
    // The set would hide repeats, so the size is checked as well: the walk goes from x to y and z,
    // and does not list x again through y.
    EXPECT_EQ(fromX.size(), 2u);
    EXPECT_TRUE(document.descendants(self.id).empty());
    // The way up alternates between y and x without end, so only the limit of 64 stops it.
    EXPECT_EQ(document.depth(z.id), 64);
    EXPECT_FALSE(document.isHidden(z.id));
    // Both regions hold the point, but y has the excluded x among its ancestors and is ruled out
    // too.
    EXPECT_EQ(idOf(document.region({50, 50}, {x.id})), std::nullopt);
    // Asks only that something is found, not which item.
    EXPECT_TRUE(document.hitTest({20, 20}));
}

TEST(DocumentBounds, ContentBoundsAndMaxZ) {
    BoardDocument empty;
    EXPECT_EQ(empty.maxZ(), 0);
    EXPECT_FALSE(empty.contentBounds());

    CanvasItem r1 = regionItem(Rect(0, 0, 100, 100)), r2 = regionItem(Rect(-50, 200, 10, 10));
    BoardDocument regions({r1, r2});
    // The highest z may be negative; the 0 above is the answer for an empty board, not a lower
    // bound.
    EXPECT_EQ(regions.maxZ(), -1);
    // The union runs from x -50 to 100 and from y 0 to 210, hence 150 by 210.
    EXPECT_EQ(regions.contentBounds(), Rect(-50, 0, 150, 210));

    CanvasItem linkA = connectorItem(r1.id, r2.id);
    linkA.z = 7;
    // The board holds the connector without the regions it joins. It counts towards the highest z
    // but gives no bounds and is not among the visible items.
    BoardDocument connectors({linkA});
    EXPECT_FALSE(connectors.contentBounds());
    EXPECT_EQ(connectors.maxZ(), 7);
    EXPECT_TRUE(connectors.visibleItems(Rect(-10, -10, 100, 100)).empty());
}
