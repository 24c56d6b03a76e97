/*
 * Tests the BoardDocument operations that open, fill, create, reorder and arrange groups on a
 * board. The tests build local CanvasItem values, copy them into a document, run an operation,
 * then look items up by id and compare them with the untouched locals, which double as the
 * expected state after an undo. Expected card positions share one grid: the first slot is 32 right
 * of and 72 below the group's origin, with steps of 220 across and 234 down. Operations with
 * nothing to do are expected to return an empty Edit and leave the undo history alone.
 */
#include <gtest/gtest.h>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Uses just the id of `item`, so a local original can be passed to fetch its current state. The
// result of find is dereferenced unchecked, so the item must still be on the board; where it may
// have been removed, the tests compare find with nullptr instead.
const CanvasItem& at(const BoardDocument& document, const CanvasItem& item) { return *document.find(item.id); }

// A grid group of `count` default cards in three columns at `origin`.
struct GridGroup {
    CanvasItem group;
    std::vector<CanvasItem> cards;

    GridGroup(Point origin, int count) {
        // Rounds up, so 4 cards give (4 + 2) / 3 = 2 rows and 0 cards give none.
        int rows = (count + 2) / 3;
        // Adds the 72 above the cards and 32 below, and takes off the 20 gap that the last row
        // doesn't need. Six cards give 72 + 468 - 20 + 32 = 552. With no rows the sum is 84, so
        // the minimum of 104 applies.
        group = regionItem(Rect(origin.x, origin.y, 704, std::max(104, 72 + rows * 234 - 20 + 32)));
        // Fills each row from left to right: index 4 is column 1, row 1, at (252, 306) from the
        // group's origin. Tests rely on this order when they name cards by index.
        for (int i = 0; i < count; ++i)
            cards.push_back(card(origin.x + 32 + (i % 3) * 220, origin.y + 72 + (i / 3) * 234, group.id));
    }
    void addTo(std::vector<CanvasItem>& items) const {
        items.push_back(group);
        items.insert(items.end(), cards.begin(), cards.end());
    }
};

// --- expand ---

TEST(ExpandTest, MovesAnOpenedGroupClearOfItsSiblingsOnly) {
    CanvasItem outer = regionItem(Rect(0, 0, 3000, 3000));
    CanvasItem collapsed = regionItem(Rect(500, 500, 320, 360), outer.id, true);
    collapsed.expandedSize = Size{800, 600};
    CanvasItem inside = card(520, 520, collapsed.id);
    CanvasItem sibling = regionItem(Rect(1000, 400, 400, 300), outer.id);
    // This card and the top-level one both overlap the opened frame, so treating either as an
    // obstacle would change the expected position.
    CanvasItem elsewhere = card(300, 500, sibling.id);  // inside another group: no obstacle
    CanvasItem topLevel = card(100, 400);               // not a sibling: no obstacle
    BoardDocument document({outer, collapsed, inside, sibling, elsewhere, topLevel});
    document.perform("Open", [&](Transaction& t) { document.expand(collapsed.id, t); });
    // Opened around its centre at (260, 380); the nearest spot 40 clear of the sibling is 100 left.
    EXPECT_EQ(at(document, collapsed).frame, Rect(160, 380, 800, 600));
    EXPECT_FALSE(at(document, collapsed).isCollapsed);
    // Contents follow just the 100 left shift that clears the sibling. Growing around the centre
    // moves the group's origin from (500, 500) to (260, 380) but leaves the card's own position
    // alone, so 520 becomes 420 and y stays 520.
    EXPECT_EQ(at(document, inside).frame.origin, (Point{420, 520}));
    EXPECT_EQ(at(document, sibling).frame, sibling.frame);
    EXPECT_EQ(at(document, topLevel).frame, topLevel.frame);
}

TEST(ExpandTest, AGroupOverlappingNothingStaysEvenCloserThanTheClearance) {
    CanvasItem collapsed = regionItem(Rect(500, 500, 320, 360), std::nullopt, true);
    collapsed.expandedSize = Size{800, 600};
    CanvasItem near = regionItem(Rect(1070, 400, 400, 300));  // 10 right of the opened frame
    BoardDocument document({collapsed, near});
    document.perform("Open", [&](Transaction& t) { document.expand(collapsed.id, t); });
    // The opened frame ends at x = 1060 and the neighbour starts at 1070. The clearance of 40
    // applies once there is an overlap to resolve, so a gap of 10 causes no move.
    EXPECT_EQ(at(document, collapsed).frame, Rect(260, 380, 800, 600));
}

TEST(ExpandTest, DoesNothingForAnOpenRegionOrACard) {
    CanvasItem open = regionItem(Rect(0, 0, 400, 300));
    CanvasItem loose = card(1000, 0);
    BoardDocument document({open, loose});
    Edit edit = document.perform("Open", [&](Transaction& t) {
        document.expand(open.id, t);
        document.expand(loose.id, t);
        // An id that isn't on the board must be ignored in the same way as an item that can't be
        // opened.
        document.expand(UUID::random(), t);
    });
    EXPECT_TRUE(edit.isEmpty());
}

// --- moveCards ---

class MoveCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the empty placeholder group with six cards in two full rows.
        source = GridGroup({0, 0}, 6);
        // Sized for exactly one row: 72 + 214 + 32 = 318.
        target = regionItem(Rect(1000, 0, 704, 318));
        std::vector<CanvasItem> items;
        source.addTo(items);
        items.push_back(target);
        document = std::make_unique<BoardDocument>(items);
    }
    // Current state of source card `i`; source.cards keeps the original. Inside the fixture this
    // name hides the free function card(), so tests that build a card here must qualify the call.
    const CanvasItem& card(int i) const { return at(*document, source.cards[i]); }

    // GridGroup has no default constructor, so the member needs some arguments until SetUp assigns
    // the real group.
    GridGroup source{{0, 0}, 0};
    CanvasItem target;
    std::unique_ptr<BoardDocument> document;
};

TEST_F(MoveCardsTest, IntoAnOpenGroupAppendsAndTheGridLeftClosesUp) {
    // The ids are deliberately out of reading order: slots are handed out in the order given, so
    // card 4 gets the first slot and card 0 the second.
    Edit edit = document->moveCards({source.cards[4].id, source.cards[0].id}, target.id, "Move to Group");
    EXPECT_FALSE(edit.isEmpty());
    EXPECT_EQ(document->undoName(), "Move to Group");
    EXPECT_EQ(card(4).parentID, target.id);
    EXPECT_EQ(card(4).frame.origin, (Point{1032, 72}));
    EXPECT_EQ(card(0).frame.origin, (Point{1252, 72}));
    // The rest close up in reading order.
    const Point closed[] = {{32, 72}, {252, 72}, {472, 72}, {32, 306}};
    const int rest[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(card(rest[i]).frame.origin, closed[i]) << rest[i];

    // One undo must bring back both the moved cards and those that closed up, parents included.
    document->undo();
    for (const CanvasItem& original : source.cards) EXPECT_EQ(at(*document, original), original);
}

TEST_F(MoveCardsTest, CardsAlreadyThereOrNoRegionGiveAnEmptyEdit) {
    // A real move first, so that card 0 is already in the target for the first case and the undo
    // name "First" shows that none of the empty edits below was recorded.
    document->moveCards({source.cards[0].id}, target.id, "First");
    struct Case {
        const char* name;
        std::vector<UUID> ids;
        UUID target;
    };
    const Case cases[] = {
        {"already in the target", {source.cards[0].id}, target.id},
        {"the target itself", {target.id}, target.id},
        {"unknown ids", {UUID::random()}, target.id},
        {"a card as target", {source.cards[1].id}, source.cards[2].id},
        {"a missing target", {source.cards[1].id}, UUID::random()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit = document->moveCards(c.ids, c.target, "Again");
        EXPECT_TRUE(edit.isEmpty());
        // Even an empty edit carries the name it was asked for.
        EXPECT_EQ(edit.name, "Again");
        EXPECT_EQ(document->undoName(), "First");
    }
}

TEST_F(MoveCardsTest, IntoACollapsedEmptyGroupStacksOnItsFirstSlot) {
    CanvasItem collapsed = regionItem(Rect(840, 320, 320, 360), std::nullopt, true);
    // Opened around that centre, the group would start at (1000 - 242, 500 - 159) = (758, 341).
    // Its first slot is then (790, 413), where all three cards are expected, one on top of
    // another.
    collapsed.expandedSize = Size{484, 318};  // centre (1000, 500)
    document->perform("Add", [&](Transaction& t) { t.set(collapsed); });
    document->moveCards({source.cards[0].id, source.cards[1].id, source.cards[5].id}, collapsed.id, "Move");
    for (int i : {0, 1, 5}) {
        EXPECT_EQ(card(i).parentID, collapsed.id);
        EXPECT_EQ(card(i).frame, Rect(790, 413, 200, 214));
    }
    // Receiving cards must neither open nor resize the collapsed group.
    EXPECT_EQ(at(*document, collapsed).frame, collapsed.frame);
}

TEST_F(MoveCardsTest, IntoACollapsedGroupWithCardsStacksOnOneOfThem) {
    CanvasItem collapsed = regionItem(Rect(840, 320, 320, 360), std::nullopt, true);
    // Qualified because the fixture's card(int) hides the free function.
    CanvasItem held = ::tesselwick::testing::card(850, 330, collapsed.id);
    document->perform("Add", [&](Transaction& t) {
        t.set(collapsed);
        t.set(held);
    });
    document->moveCards({source.cards[2].id}, collapsed.id, "Move");
    // A card already held decides the spot, so the new one takes its origin rather than a slot
    // worked out from an opened size.
    EXPECT_EQ(card(2).frame.origin, (Point{850, 330}));
}

TEST(MoveCardsRowsTest, IntoARowsGroupGoesToTheBottomRow) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 400));
    CanvasItem top = rowItem(Rect(0, 34, 704, 104), group.id);
    CanvasItem bottom = rowItem(Rect(0, 138, 704, 104), group.id);
    CanvasItem loose = card(2000, 0);
    BoardDocument document({group, top, bottom, loose});
    document.moveCards({loose.id}, group.id, "Move");
    EXPECT_EQ(at(document, loose).parentID, bottom.id);
    // The slot is measured from the bottom row, not from the group: y = 138 + 72 = 210.
    EXPECT_EQ(at(document, loose).frame.origin, (Point{32, 210}));
}

TEST(MoveCardsRowsTest, EndsOnACycleOfRows) {
    // Damaged boards: two rows each the other's parent, and a row that is its own parent.
    CanvasItem first = rowItem(Rect(0, 0, 704, 104), UUID::random());
    CanvasItem second = rowItem(Rect(0, 200, 704, 104), first.id);
    first.parentID = second.id;
    CanvasItem self = rowItem(Rect(2000, 0, 704, 104), UUID::random());
    self.parentID = self.id;
    CanvasItem loose = card(5000, 0);
    CanvasItem other = card(5000, 400);
    BoardDocument document({first, second, self, loose, other});
    // Looking for a row to receive the card must stop even though following parents or children
    // never runs out. Which of the two rows gets it is left open.
    Edit intoPair = document.moveCards({loose.id}, first.id, "Move");
    EXPECT_FALSE(intoPair.isEmpty());
    EXPECT_TRUE(at(document, loose).parentID == first.id || at(document, loose).parentID == second.id);
    Edit intoSelf = document.moveCards({other.id}, self.id, "Move");
    EXPECT_FALSE(intoSelf.isEmpty());
    EXPECT_EQ(at(document, other).parentID, self.id);
}

TEST(MoveCardsNestingTest, AGroupNeverGoesIntoItsOwnContents) {
    CanvasItem outer = regionItem(Rect(0, 0, 1500, 1000));
    CanvasItem inner = regionItem(Rect(40, 80, 704, 318), outer.id);
    CanvasItem rows = regionItem(Rect(3000, 0, 704, 400));
    CanvasItem row = rowItem(Rect(3000, 34, 704, 104), rows.id);
    CanvasItem loose = card(6000, 0);
    BoardDocument document({outer, inner, rows, row, loose});

    // Accepting this move would make each group the other's ancestor.
    EXPECT_TRUE(document.moveCards({outer.id}, inner.id, "Move").isEmpty());
    EXPECT_FALSE(document.canUndo());
    // The group named alongside a card stays where it is while the card goes to its row.
    document.moveCards({rows.id, loose.id}, rows.id, "Move");
    EXPECT_EQ(at(document, loose).parentID, row.id);
    EXPECT_EQ(at(document, rows).parentID, std::nullopt);
    EXPECT_EQ(at(document, row).parentID, rows.id);
}

TEST(MoveCardsInboxTest, TheLastCardOutOfTheInboxRemovesIt) {
    CanvasItem inbox = regionItem(Rect(0, 0, 264, 318));
    inbox.role = RegionRole::inbox;
    CanvasItem first = card(32, 72, inbox.id);
    CanvasItem second = card(32, 306, inbox.id);
    CanvasItem target = regionItem(Rect(1000, 0, 704, 318));
    BoardDocument document({inbox, first, second, target});
    document.moveCards({first.id}, target.id, "Move");
    // Stops the test here if the Inbox went too early, since the next steps need it.
    ASSERT_NE(document.find(inbox.id), nullptr);
    // An Inbox that still holds cards is not touched.
    EXPECT_EQ(at(document, second).frame.origin, second.frame.origin);
    document.moveCards({second.id}, target.id, "Move");
    EXPECT_EQ(document.find(inbox.id), nullptr);
    // Removing the Inbox belongs to the same edit as the last move, so a single undo restores both
    // the Inbox and its card.
    document.undo();
    EXPECT_EQ(at(document, inbox), inbox);
    EXPECT_EQ(at(document, second), second);
}

// --- makeGroup ---

TEST(MakeGroupTest, OnlyRegionsAndConnectorsGiveNone) {
    CanvasItem region = regionItem(Rect(0, 0, 400, 300));
    CanvasItem a = card(1000, 0);
    CanvasItem b = card(1300, 0);
    CanvasItem link = connectorItem(a.id, b.id);
    BoardDocument document({region, a, b, link});
    EXPECT_FALSE(document.makeGroup("New", {region.id, link.id, UUID::random()}, std::nullopt, "Group").has_value());
    EXPECT_FALSE(document.canUndo());
}

TEST(MakeGroupTest, OnABoardOfOnlyItsCardsStartsAtTheOriginInThreeColumns) {
    // Reading order would be c, a, b; the slots checked below follow the order of the ids passed
    // instead.
    CanvasItem a = card(500, 500), b = card(0, 900), c = card(-300, 40);
    BoardDocument document({a, b, c});
    std::optional<UUID> made = document.makeGroup("Trip", {a.id, b.id, c.id}, CanvasColor::green, "Make Group");
    ASSERT_TRUE(made.has_value());
    // Refers to the item inside the document, so everything about it is checked before the undo
    // removes it.
    const CanvasItem& group = *document.find(*made);
    EXPECT_EQ(group.frame.origin, (Point{0, 0}));
    EXPECT_EQ(group.frame.width(), 704);  // three columns
    EXPECT_EQ(group.kind, ItemKind::region);
    EXPECT_EQ(group.text, "Trip");
    EXPECT_EQ(group.color, CanvasColor::green);
    EXPECT_EQ(group.z, -1000);
    EXPECT_FALSE(group.parentID || group.role || group.sourceID || group.isGenerated || group.isCollapsed);
    EXPECT_EQ(at(document, a).frame.origin, (Point{32, 72}));
    EXPECT_EQ(at(document, b).frame.origin, (Point{252, 72}));
    EXPECT_EQ(at(document, c).frame.origin, (Point{472, 72}));
    for (const CanvasItem& member : {a, b, c}) EXPECT_EQ(at(document, member).parentID, made);
    EXPECT_EQ(document.undoName(), "Make Group");
    document.undo();
    EXPECT_EQ(document.find(*made), nullptr);
    EXPECT_EQ(at(document, a), a);
}

TEST(MakeGroupTest, LandsRightOfTheContentBlueAndClosesUpTheGridsLeft) {
    GridGroup source({0, 100}, 6);
    CanvasItem farNote = noteItem(Rect(2000, 50, 150, 100));
    CanvasItem link = connectorItem(source.cards[0].id, farNote.id);
    // If the connector counted, the new group would start far right of and above the expected
    // place.
    link.frame = Rect(9000, -9000, 10, 10);  // connectors take no part in the bounds
    std::vector<CanvasItem> items{farNote, link};
    source.addTo(items);
    BoardDocument document(items);
    std::optional<UUID> made = document.makeGroup("Picked", {source.cards[0].id}, std::nullopt, "Make Group");
    ASSERT_TRUE(made.has_value());
    const CanvasItem& group = *document.find(*made);
    // The other content ends at x = 2000 + 150 = 2150 and its top is y = 50, both set by the note.
    // The group goes 120 further right, at 2270, level with that top.
    EXPECT_EQ(group.frame.origin, (Point{2270, 50}));
    EXPECT_EQ(group.color, CanvasColor::blue);
    EXPECT_EQ(at(document, source.cards[1]).frame.origin, (Point{32, 172}));
    // With card 0 gone, card 5 becomes the fifth card: column 1, row 1, at (32 + 220, 100 + 72 +
    // 234) = (252, 406).
    EXPECT_EQ(at(document, source.cards[5]).frame.origin, (Point{252, 406}));
}

// --- reorderCards ---

TEST(ReorderCardsTest, PutsTheLeadingCardsFirst) {
    GridGroup grid({0, 0}, 4);
    std::vector<CanvasItem> items;
    grid.addTo(items);
    BoardDocument document(items);
    const auto& c = grid.cards;
    // The repeated id counts once, at its first place. Cards not named follow in their existing
    // order, giving 3, 2, 0, 1.
    Edit edit = document.reorderCards(grid.group.id, {c[3].id, c[2].id, c[3].id}, "Reorder");
    EXPECT_FALSE(edit.isEmpty());
    EXPECT_EQ(at(document, c[3]).frame.origin, (Point{32, 72}));
    EXPECT_EQ(at(document, c[2]).frame.origin, (Point{252, 72}));
    EXPECT_EQ(at(document, c[0]).frame.origin, (Point{472, 72}));
    EXPECT_EQ(at(document, c[1]).frame.origin, (Point{32, 306}));
    document.undo();
    EXPECT_EQ(at(document, c[3]), c[3]);
}

TEST(ReorderCardsTest, NothingToReorderGivesAnEmptyEdit) {
    GridGroup grid({0, 0}, 4);
    CanvasItem outsider = card(3000, 0);
    CanvasItem mixed = regionItem(Rect(5000, 0, 704, 400));
    // A label beside the card keeps this region from counting as a grid.
    CanvasItem label = labelItem(Rect(5010, 10, 50, 20), mixed.id);
    CanvasItem inMixed = card(5032, 72, mixed.id);
    std::vector<CanvasItem> items{outsider, mixed, label, inMixed};
    grid.addTo(items);
    BoardDocument document(items);
    struct Case {
        const char* name;
        UUID region;
        std::vector<UUID> leading;
    };
    const Case cases[] = {
        {"not in the grid", grid.group.id, {outsider.id}},
        {"already first", grid.group.id, {grid.cards[0].id, grid.cards[1].id}},
        {"not a grid region", mixed.id, {inMixed.id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(document.reorderCards(c.region, c.leading, "Reorder").isEmpty());
    }
    EXPECT_FALSE(document.canUndo());
}

// --- arrangeGroups ---

TEST(ArrangeGroupsTest, FiveGroupsMakeRowsOfThreeAndTwo) {
    std::vector<CanvasItem> groups;
    const Point origins[] = {{100, 50}, {900, 60}, {3000, 2000}, {-200, 1500}, {1500, 700}};
    for (const Point& origin : origins) groups.push_back(regionItem(Rect(origin.x, origin.y, 400, 300)));
    // The tallest group in the first row sets where the second row starts: 50 + 500 + 120 = 670.
    // Columns are 400 + 120 = 520 apart.
    groups[1].frame.size.height = 500;
    CanvasItem inner = regionItem(Rect(920, 80, 100, 100), groups[1].id);
    CanvasItem looseCard = card(0, 0);
    // Placed far out so that counting the Inbox in the bounds would visibly shift the whole
    // arrangement.
    CanvasItem inbox = regionItem(Rect(-5000, -5000, 264, 318));
    inbox.role = RegionRole::inbox;
    std::vector<CanvasItem> items = groups;
    items.insert(items.end(), {inner, looseCard, inbox});
    BoardDocument document(items);

    Edit edit = document.arrangeGroups({groups[2].id}, std::nullopt, "Arrange Groups");
    EXPECT_FALSE(edit.isEmpty());
    // Bounds start at (-200, 50). Given first: groups[2]; then reading order 0, 1, 4, 3.
    EXPECT_EQ(at(document, groups[2]).frame.origin, (Point{-200, 50}));
    EXPECT_EQ(at(document, groups[0]).frame.origin, (Point{320, 50}));
    EXPECT_EQ(at(document, groups[1]).frame.origin, (Point{840, 50}));
    EXPECT_EQ(at(document, groups[4]).frame.origin, (Point{-200, 670}));
    EXPECT_EQ(at(document, groups[3]).frame.origin, (Point{320, 670}));
    // Contents travel with their group: groups[1] goes from (900, 60) to (840, 50), so the inner
    // region also moves by (-60, -10).
    EXPECT_EQ(at(document, inner).frame.origin, (Point{860, 70}));
    EXPECT_EQ(at(document, looseCard), looseCard);
    EXPECT_EQ(at(document, inbox), inbox);

    // Repeating the call finds the groups already in the same order and places, so nothing is
    // recorded and the undo below still reverts the first arrangement.
    EXPECT_TRUE(document.arrangeGroups({groups[2].id}, std::nullopt, "Again").isEmpty());
    EXPECT_EQ(document.undoName(), "Arrange Groups");
    document.undo();
    for (const CanvasItem& group : groups) EXPECT_EQ(at(document, group), group);
}

TEST(ArrangeGroupsTest, PerRowZeroGivesEachGroupARow) {
    CanvasItem a = regionItem(Rect(0, 0, 400, 300));
    CanvasItem b = regionItem(Rect(600, 0, 400, 200));
    CanvasItem c = regionItem(Rect(1200, 0, 400, 300));
    BoardDocument document({a, b, c});
    // With no leading ids the groups go in reading order. Each row starts 120 below the previous
    // group's own bottom: 300 + 120 = 420, then 420 + 200 + 120 = 740.
    document.arrangeGroups({}, 0, "Arrange Groups");
    EXPECT_EQ(at(document, a).frame.origin, (Point{0, 0}));
    EXPECT_EQ(at(document, b).frame.origin, (Point{0, 420}));
    EXPECT_EQ(at(document, c).frame.origin, (Point{0, 740}));
}

TEST(ArrangeGroupsTest, NoGroupsGiveAnEmptyEdit) {
    CanvasItem inbox = regionItem(Rect(0, 0, 264, 318));
    inbox.role = RegionRole::inbox;
    // An Inbox and a loose card don't count as groups to arrange, so the board has none.
    BoardDocument document({inbox, card(500, 0)});
    Edit edit = document.arrangeGroups({}, std::nullopt, "Arrange Groups");
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_EQ(edit.name, "Arrange Groups");
}

}  // namespace
