/*
 * Exercises the board operations that create and collapse regions, align and distribute items,
 * raise them in the stacking order, and turn alignment names into text and back. Apart from the
 * text conversions, a test builds items with the fixture helpers, hands them to a BoardDocument,
 * changes the board inside perform, then looks the items up by id and compares them with its own
 * local copies. The operations stage their work in the Transaction that perform passes in, so
 * whatever they touch becomes one edit and one undo step. Several tests finish by undoing and
 * comparing the whole item map, which also catches stray changes to neighbours.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Runs createRegion as an edit of its own, so a single undo takes back the region along with
// whatever it adopted or made grow. The id can be returned from a captured local because perform
// runs the body before it returns.
UUID create(BoardDocument& document, const Rect& frame, CanvasColor color = CanvasColor::green) {
    UUID made;
    document.perform("New Region", [&](Transaction& t) { made = document.createRegion("Ideas", frame, color, t); });
    return made;
}

// The edit's name follows the direction, and each call is its own undo step as long as the
// region's state really changes; a region already in that state yields an empty edit.
void collapse(BoardDocument& document, const UUID& id, bool collapsed) {
    document.perform(collapsed ? "Collapse" : "Expand",
                     [&](Transaction& t) { document.setCollapsed(id, collapsed, t); });
}

}  // namespace

TEST(CreateRegion, TopLevelOnAnEmptyBoardWithTheStatedFields) {
    BoardDocument document;
    Rect frame(10, 20, 300, 400);
    UUID id = create(document, frame, CanvasColor::pink);
    const CanvasItem& made = *document.find(id);
    EXPECT_EQ(made.kind, ItemKind::region);
    EXPECT_EQ(made.frame, frame);
    EXPECT_EQ(made.parentID, std::nullopt);
    // A region without a parent sits at depth 0 and gets -1000; each level of nesting adds one,
    // which keeps a nested region drawn above the one around it.
    EXPECT_EQ(made.z, -1000);
    EXPECT_EQ(made.text, "Ideas");
    EXPECT_EQ(made.color, CanvasColor::pink);
    EXPECT_FALSE(made.isCollapsed);
    EXPECT_FALSE(made.isGenerated);
    EXPECT_FALSE(made.role || made.expandedSize || made.path || made.sourceID || made.subtitle || made.fromID);
    EXPECT_EQ(document.undoName(), "New Region");
    document.undo();
    EXPECT_TRUE(document.items().empty());
}

// The centre decides the parent, not the whole frame: the new region spans x 300 to 800 while
// group ends at 600. The centre lies in outer as well, and the deeper group wins. That puts the
// new region at depth 2, hence z -1000 + 2 = -998.
TEST(CreateRegion, NestsUnderTheRegionAtItsCentreEvenWhenStickingOut) {
    CanvasItem outer = regionItem(Rect(0, 0, 1000, 1000));
    CanvasItem group = regionItem(Rect(100, 100, 500, 500), outer.id);
    BoardDocument document({outer, group});
    UUID id = create(document, Rect(300, 300, 500, 200));  // centre (550, 400) lies in group
    EXPECT_EQ(document.find(id)->parentID, group.id);
    EXPECT_EQ(document.find(id)->z, -1000 + 1 + 1);
}

// Adoption needs two things: the item lies wholly inside the new frame, edges included, and it has
// the same parent as the new region. Adopting changes only parentID, so frame and z must come
// through unchanged.
TEST(CreateRegion, AdoptsOnlyWhollyEnclosedSiblings) {
    CanvasItem other = regionItem(Rect(2000, 0, 1000, 1000));
    CanvasItem a = card(0, 0), b = card(220, 0), c = card(440, 0, std::nullopt, 7);
    CanvasItem partly = card(600, 0);                 // sticks out of the frame
    CanvasItem elsewhere = card(2100, 100, other.id);  // enclosed, but inside another group
    CanvasItem sibling = regionItem(Rect(0, 400, 300, 300));  // clear of the new frame's centre
    CanvasItem inSibling = card(10, 440, sibling.id);
    CanvasItem closed = regionItem(Rect(2500, 300, 320, 360), std::nullopt, true);
    CanvasItem hidden = card(2600, 400, closed.id);
    BoardDocument document({other, a, b, c, partly, elsewhere, sibling, inSibling, closed, hidden});
    ItemMap before = document.items();
    // The frame covers x 0 to 640 and y 0 to 700. Card c ends exactly at 640 and sibling exactly
    // at 700, so both count as enclosed, while partly runs from 600 to 800 and stays out. The
    // centre (320, 350) is above sibling's top at 400; were it inside, the new region would nest
    // in sibling instead of adopting it.
    UUID id = create(document, Rect(0, 0, 640, 700));  // edges touching a, c and the sibling
    for (const CanvasItem& adopted : {a, b, c, sibling}) {
        EXPECT_EQ(document.find(adopted.id)->parentID, id);
        EXPECT_EQ(document.find(adopted.id)->frame, adopted.frame);
        EXPECT_EQ(document.find(adopted.id)->z, adopted.z);
    }
    EXPECT_EQ(document.find(partly.id)->parentID, std::nullopt);
    EXPECT_EQ(document.find(inSibling.id)->parentID, sibling.id);  // one level deeper now
    EXPECT_EQ(document.depth(inSibling.id), 2);

    UUID wide = create(document, Rect(1900, -100, 2400, 1200));  // centre (3100, 500) outside every region
    EXPECT_EQ(document.find(wide)->parentID, std::nullopt);
    EXPECT_EQ(document.find(other.id)->parentID, wide);
    EXPECT_EQ(document.find(closed.id)->parentID, wide);
    // Both cards also lie wholly inside the wide frame, but their parents are the two adopted
    // regions, so they stay where they are and only gain a level of depth.
    EXPECT_EQ(document.find(elsewhere.id)->parentID, other.id);
    EXPECT_EQ(document.find(hidden.id)->parentID, closed.id);

    // Two creations, two undo steps; the comparison with the map saved at the start proves that
    // the adopted items' parent links are restored too.
    document.undo();
    document.undo();
    EXPECT_EQ(document.items(), before);
}

// A region at the top of a group would put its title over the group's: the
// groups around it grow upward until each starts a header band (40 + 32) above.
TEST(CreateRegion, EnclosingGroupsGrowUpwardToKeepTheirHeaderBandsClear) {
    CanvasItem outer = regionItem(Rect(0, 0, 1200, 1200));
    CanvasItem group = regionItem(Rect(40, 72, 800, 800), outer.id);
    CanvasItem row = regionItem(Rect(100, 500, 600, 300), group.id);
    row.role = RegionRole::row;
    BoardDocument document({outer, group, row});
    const ItemMap before = document.items();

    UUID top = create(document, Rect(40, 100, 300, 300));  // centre in the group
    EXPECT_EQ(document.find(top)->frame, Rect(40, 100, 300, 300));
    // The new region starts at y 100, so group must start at 100 - 72 = 28. Its bottom edge stays
    // at 872, which makes the height 844. The same rule then runs one level up from group's new
    // top: 28 - 72 = -44, with outer's bottom kept at 1200 and its height now 1244.
    EXPECT_EQ(document.find(group.id)->frame, Rect(40, 28, 800, 844));
    EXPECT_EQ(document.find(outer.id)->frame, Rect(0, -44, 1200, 1244));
    document.undo();
    EXPECT_EQ(document.items(), before);

    // Far enough down, or inside a row the group stacks, nothing grows.
    for (const Rect frame : {Rect(100, 200, 200, 200), Rect(120, 510, 200, 200)}) {
        // The first frame starts at 200 and needs group to start no lower than 128, which 72
        // already satisfies. The second has its centre (220, 610) in row; a plain group there
        // would have to rise from 500 to 438, but a region with the row role keeps its frame.
        create(document, frame);
        EXPECT_EQ(document.find(row.id)->frame, row.frame);
        EXPECT_EQ(document.find(group.id)->frame, group.frame);
        EXPECT_EQ(document.find(outer.id)->frame, outer.frame);
        document.undo();
    }
}

// Adoption looks at the committed items, not at what is staged. The fresh card lies wholly inside
// the new region, yet it stays at the top level, so a caller that adds items and groups them in
// one edit has to set their parentID itself.
TEST(CreateRegion, NeverAdoptsItemsNewInTheTransaction) {
    BoardDocument document;
    CanvasItem fresh = card(50, 50);
    UUID id;
    document.perform("Group", [&](Transaction& t) {
        t.set(fresh);
        id = document.createRegion("Group", Rect(0, 0, 500, 500), CanvasColor::blue, t);
    });
    EXPECT_EQ(document.find(fresh.id)->parentID, std::nullopt);
    EXPECT_TRUE(document.find(id));
}

// The closed size is 320 by 360, placed around the old centre: (500, 500) less half that size
// gives the origin (340, 320). Reopening uses expandedSize around the centre of the closed frame.
// Members are hidden while their region is closed but keep their own frames.
TEST(Collapsing, CollapseAndReopenKeepTheCentre) {
    CanvasItem group = regionItem(Rect(200, 300, 600, 400));
    CanvasItem inside = card(250, 350, group.id);
    BoardDocument document({group, inside});
    collapse(document, group.id, true);
    const CanvasItem* closed = document.find(group.id);
    EXPECT_EQ(closed->frame, Rect(340, 320, 320, 360));
    EXPECT_EQ(closed->expandedSize, (Size{600, 400}));
    EXPECT_TRUE(closed->isCollapsed);
    EXPECT_TRUE(document.isHidden(inside.id));
    EXPECT_EQ(document.find(inside.id)->frame, inside.frame);

    collapse(document, group.id, false);
    const CanvasItem* open = document.find(group.id);
    EXPECT_EQ(open->frame, Rect(200, 300, 600, 400));
    EXPECT_FALSE(open->isCollapsed);
    EXPECT_EQ(open->expandedSize, (Size{600, 400}));  // kept until the next collapse

    document.undo();
    document.undo();
    // Comparing the whole item shows that undo also removes expandedSize, which was empty before
    // the first collapse.
    EXPECT_EQ(*document.find(group.id), group);
}

// Halves appear when an odd size shrinks to an even one. For odd, 160.5 - 160 = 0.5 becomes 1 and
// 200.5 - 180 = 20.5 becomes 21. For negative, -320.5 becomes -321 and -380.5 becomes -381;
// rounding halves upward would give -320 and -380 there.
TEST(Collapsing, RoundsTheOriginHalfAwayFromZero) {
    CanvasItem odd = regionItem(Rect(0, 0, 321, 401));  // centre (160.5, 200.5)
    CanvasItem negative = regionItem(Rect(-321, -401, 321, 401));
    BoardDocument document({odd, negative});
    collapse(document, odd.id, true);
    collapse(document, negative.id, true);
    EXPECT_EQ(document.find(odd.id)->frame, Rect(1, 21, 320, 360));
    EXPECT_EQ(document.find(negative.id)->frame, Rect(-321, -381, 320, 360));
}

// With no remembered size the region opens at the size it has. The origin is still worked out from
// the centre and rounded, so x moves from 0.5 to 1.
TEST(Collapsing, OpeningWithoutExpandedSizeKeepsTheSize) {
    CanvasItem closed = regionItem(Rect(0.5, 0, 321, 360), std::nullopt, true);
    BoardDocument document({closed});
    collapse(document, closed.id, false);
    EXPECT_EQ(document.find(closed.id)->frame, Rect(1, 0, 321, 360));
    EXPECT_FALSE(document.find(closed.id)->isCollapsed);
}

// Covers a region already closed, one already open, a card, and an id that is not on the board.
// None of them may stage a change, or the user would get an undo step that does nothing.
TEST(Collapsing, NothingHappensForCardsOrRegionsAlreadyInThatState) {
    CanvasItem closed = regionItem(Rect(0, 0, 320, 360), std::nullopt, true);
    CanvasItem open = regionItem(Rect(1000, 0, 600, 400));
    CanvasItem loose = card(0, 1000);
    BoardDocument document({closed, open, loose});
    Edit edit = document.perform("Collapse", [&](Transaction& t) {
        document.setCollapsed(closed.id, true, t);
        document.setCollapsed(open.id, false, t);
        document.setCollapsed(loose.id, true, t);
        document.setCollapsed(UUID::random(), true, t);
    });
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(document.canUndo());
}

// A move or resize staged earlier in the same edit must count. The staged frame has its centre at
// (1100, 1100), giving the origin (940, 920) and a remembered size of 200 by 200; the committed
// frame would give (140, 20) and 600 by 400.
TEST(Collapsing, ReadsTheRegionThroughTheTransaction) {
    CanvasItem group = regionItem(Rect(0, 0, 600, 400));
    BoardDocument document({group});
    document.perform("Collapse", [&](Transaction& t) {
        t.update(group.id, [](CanvasItem& item) { item.frame = Rect(1000, 1000, 200, 200); });
        document.setCollapsed(group.id, true, t);
    });
    EXPECT_EQ(document.find(group.id)->expandedSize, (Size{200, 200}));
    EXPECT_EQ(document.find(group.id)->frame, Rect(940, 920, 320, 360));
}

namespace {

// Three cards of different sizes, and a region holding one more card.
class ArrangingTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = card(100, 50);
        b = card(400, 300);
        // A size different from a's makes left, centre and right alignment end in different
        // origins, so a mix-up between them shows.
        b.frame.size = {100, 100};
        group = regionItem(Rect(700, 0, 300, 500));
        inGroup = card(750, 100, group.id);
        link = connectorItem(a.id, b.id);
        // The document gets copies, so the fixture's own items keep their starting values and
        // serve as the reference in later comparisons.
        document = std::make_unique<BoardDocument>(std::vector<CanvasItem>{a, b, group, inGroup, link});
    }

    // Dereferences the lookup unchecked, so the item must still be on the board.
    Rect frameOf(const CanvasItem& item) const { return document->find(item.id)->frame; }
    void align(const IDSet& ids, Alignment alignment) {
        document->perform("Align", [&](Transaction& t) { document->align(ids, alignment, t); });
    }

    CanvasItem a, b, group, inGroup, link;
    std::unique_ptr<BoardDocument> document;
};

}  // namespace

TEST_F(ArrangingTest, AlignLinesUpEachEdgeOfTheBounds) {
    // Bounds of a, b and group: x 100 … 1000, y 0 … 500.
    struct Case {
        Alignment alignment;
        Point a, b, group;
    };
    // The expected origins come from each item's own size. For centerX the middle is (100 + 1000)
    // / 2 = 550, so a (200 wide) starts at 450, b (100 wide) at 500 and group (300 wide) at 400.
    // For bottom the edge is 500, so a (214 high) starts at 286.
    const Case cases[] = {
        {Alignment::left, {100, 50}, {100, 300}, {100, 0}},
        {Alignment::centerX, {450, 50}, {500, 300}, {400, 0}},
        {Alignment::right, {800, 50}, {900, 300}, {700, 0}},
        {Alignment::top, {100, 0}, {400, 0}, {700, 0}},
        {Alignment::centerY, {100, 143}, {400, 200}, {700, 0}},
        {Alignment::bottom, {100, 286}, {400, 400}, {700, 0}},
    };
    ItemMap before = document->items();
    for (const Case& test : cases) {
        // The connector's id goes in on purpose: it must neither move nor upset the result for the
        // others.
        align({a.id, b.id, group.id, link.id}, test.alignment);
        EXPECT_EQ(frameOf(a).origin, test.a) << alignmentText(test.alignment);
        EXPECT_EQ(frameOf(b).origin, test.b) << alignmentText(test.alignment);
        EXPECT_EQ(frameOf(group).origin, test.group) << alignmentText(test.alignment);
        // The group's card travels with it.
        EXPECT_EQ(frameOf(inGroup).minX() - frameOf(group).minX(), 50);
        EXPECT_EQ(frameOf(b).size, b.frame.size);
        EXPECT_EQ(frameOf(link), link.frame);
        // Each alignment has to start from the original layout, since the bounds are taken from
        // wherever the items stand.
        document->undo();
        EXPECT_EQ(document->items(), before);
    }
}

// Aligning takes two items that can move independently. A region with its own card counts as one,
// because the card travels with the region, and a connector does not count. Distributing needs
// something between the two outermost items, and neither a connector nor an unknown id provides
// it.
TEST_F(ArrangingTest, TooFewItemsDoNothing) {
    for (const IDSet& ids : {IDSet{a.id}, IDSet{group.id, inGroup.id}, IDSet{a.id, link.id}}) {
        Edit edit = document->perform("Align", [&](Transaction& t) { document->align(ids, Alignment::left, t); });
        EXPECT_TRUE(edit.isEmpty());
    }
    Edit edit = document->perform("Distribute", [&](Transaction& t) {
        document->distribute({a.id, b.id}, DistributeAxis::horizontal, t);
        document->distribute({a.id, b.id, link.id, UUID::random()}, DistributeAxis::vertical, t);
    });
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(document->canUndo());
}

// Order comes from position along the axis, not from how the ids are listed. The outermost items
// stay put and the space left over is shared: (1200 - 900) / 3 = 100, so middle starts at 200 +
// 100 = 300 and wide at 500 + 100 = 600. The other coordinate is left alone.
TEST(Distributing, SpacesItemsEvenlyBetweenTheOutermost) {
    CanvasItem first = card(0, 0), middle = card(250, 40), last = card(1000, 80);
    CanvasItem wide = card(600, 500);
    wide.frame.size = {300, 50};
    BoardDocument document({first, middle, last, wide});
    document.perform("Distribute", [&](Transaction& t) {
        document.distribute({last.id, wide.id, first.id, middle.id}, DistributeAxis::horizontal, t);
    });
    // Span 0 … 1200, lengths 900: gap 100.
    EXPECT_EQ(document.find(first.id)->frame.origin, (Point{0, 0}));
    EXPECT_EQ(document.find(middle.id)->frame.origin, (Point{300, 40}));
    EXPECT_EQ(document.find(wide.id)->frame.origin, (Point{600, 500}));
    EXPECT_EQ(document.find(last.id)->frame.origin, (Point{1000, 80}));
    EXPECT_EQ(document.find(wide.id)->frame.size, (Size{300, 50}));
}

// Items longer in total than their span still get equal gaps, only negative ones: (464 - 642) / 2
// = -89. The second card then starts at 214 - 89 = 125 and the third at 125 + 214 - 89 = 250,
// where it already was.
TEST(Distributing, NegativeGapOverlapsEvenly) {
    CanvasItem first = card(0, 0), second = card(0, 100), third = card(0, 250);
    BoardDocument document({first, second, third});
    document.perform("Distribute", [&](Transaction& t) {
        document.distribute({first.id, second.id, third.id}, DistributeAxis::vertical, t);
    });
    // Span 0 … 464, heights 642: gap −89.
    EXPECT_EQ(document.find(first.id)->frame.minY(), 0);
    EXPECT_EQ(document.find(second.id)->frame.minY(), 125);
    EXPECT_EQ(document.find(third.id)->frame.minY(), 250);
}

// Numbering starts above the highest z on the board, here 7, and goes up in the items' present
// order: b (2) gets 8 and a (5) gets 9. Regions in the selection keep their z.
TEST(Stacking, RaisesAboveEverythingKeepingOrder) {
    CanvasItem a = card(0, 0, std::nullopt, 5), b = card(0, 0, std::nullopt, 2), top = card(0, 0, std::nullopt, 7);
    CanvasItem group = regionItem(Rect(0, 0, 500, 500));
    CanvasItem link = connectorItem(a.id, b.id);
    link.z = 1;
    BoardDocument document({a, b, top, group, link});
    document.perform("Bring to Front", [&](Transaction& t) { document.bringToFront({a.id, b.id, group.id}, t); });
    EXPECT_EQ(document.find(b.id)->z, 8);
    EXPECT_EQ(document.find(a.id)->z, 9);
    EXPECT_EQ(document.find(group.id)->z, group.z);
    // Again: already on top, they still climb; connectors are raised too.
    document.perform("Bring to Front", [&](Transaction& t) { document.bringToFront({a.id, link.id}, t); });
    EXPECT_EQ(document.find(link.id)->z, 10);
    EXPECT_EQ(document.find(a.id)->z, 11);
    document.undo();
    document.undo();
    EXPECT_EQ(document.find(a.id)->z, 5);
    EXPECT_EQ(document.find(b.id)->z, 2);
}

TEST(Stacking, RegionsAloneAndEmptyBoardsChangeNothing) {
    CanvasItem group = regionItem(Rect(0, 0, 500, 500));
    BoardDocument document({group});
    EXPECT_TRUE(document.perform("Front", [&](Transaction& t) { document.bringToFront({group.id}, t); }).isEmpty());
    BoardDocument empty;
    EXPECT_TRUE(empty.perform("Front", [&](Transaction& t) { empty.bringToFront({UUID::random()}, t); }).isEmpty());
}

// Ranks and the starting number both come from the committed board: low takes 3 + 1 = 4 and high 3
// + 2 = 5. A removed item still uses its number but must not be staged again, or it would come
// back.
TEST(Stacking, NumbersFromTheCommittedZAndSkipsItemsGoneFromTheTransaction) {
    CanvasItem low = card(0, 0, std::nullopt, 1), high = card(0, 0, std::nullopt, 3);
    BoardDocument document({low, high});
    document.perform("Front", [&](Transaction& t) {
        t.update(high.id, [](CanvasItem& item) { item.z = -50; });  // order still follows the committed z
        t.remove(low.id);
        document.bringToFront({low.id, high.id}, t);
    });
    EXPECT_FALSE(document.find(low.id));
    EXPECT_EQ(document.find(high.id)->z, 5);  // number 2: low used up number 1
}

TEST(AlignmentTexts, RoundTripWithExactCase) {
    // Stops the test if the count differs, because the loop uses the same index for the six texts
    // below. Those must also be listed in the order of kAllAlignments.
    ASSERT_EQ(kAllAlignments.size(), 6u);
    const char* texts[] = {"left", "centerX", "right", "top", "centerY", "bottom"};
    for (std::size_t i = 0; i < kAllAlignments.size(); ++i) {
        EXPECT_EQ(alignmentText(kAllAlignments[i]), texts[i]);
        EXPECT_EQ(parseAlignment(texts[i]), kAllAlignments[i]);
    }
    EXPECT_EQ(parseAlignment("CenterX"), std::nullopt);
    EXPECT_EQ(parseAlignment(""), std::nullopt);
    EXPECT_EQ(parseDistributeAxis("horizontal"), DistributeAxis::horizontal);
    EXPECT_EQ(parseDistributeAxis("vertical"), DistributeAxis::vertical);
    EXPECT_EQ(distributeAxisText(DistributeAxis::vertical), "vertical");
    EXPECT_EQ(parseDistributeAxis("Vertical"), std::nullopt);
}
