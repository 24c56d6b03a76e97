/*
 * Exercises the edits that turn a grid group into titled rows, add a row, and remove rows until
 * the group is a grid again. Each test builds a group of cards in grid positions, runs one of
 * these edits and reads back row ids, card order and frames. The edits commit by themselves, so
 * the tests also check the undo name and that a single undo restores the earlier items. Calls that
 * have nothing to act on must leave the undo history untouched.
 */
#include <gtest/gtest.h>

#include "Canvas/EditNames.h"
#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Plan = std::vector<BoardDocument::RowPlan>;

// Dereferences without a check, so the id must be on the board; use find directly where an item
// may be gone. The reference points into the document, so read it before the next edit.
const CanvasItem& at(const BoardDocument& document, const UUID& id) { return *document.find(id); }
const CanvasItem& at(const BoardDocument& document, const CanvasItem& item) { return at(document, item.id); }

// A green grid group at (100, 50), three columns wide, with `count` cards.
class RowEditsTest : public ::testing::Test {
protected:
    // Places card i at column i % 3 and line i / 3, with steps of 220 and 234 from (132, 122),
    // which is 32 and 72 inside the group. Card 3, for example, lands at (132, 356). The board is
    // made through the constructor and not by an edit, so the undo history starts empty.
    // `original` includes the extras.
    void build(int count, std::vector<CanvasItem> extra = {}) {
        group = regionItem(Rect(100, 50, 704, 600));
        group.color = CanvasColor::green;
        group.z = 4;
        cards.clear();
        for (int i = 0; i < count; ++i) cards.push_back(card(132 + (i % 3) * 220, 122 + (i / 3) * 234, group.id));
        std::vector<CanvasItem> items{group};
        items.insert(items.end(), cards.begin(), cards.end());
        items.insert(items.end(), extra.begin(), extra.end());
        document = std::make_unique<BoardDocument>(items);
        original = document->items();
    }
    // Index in build order, which is also the reading order of the untouched grid.
    UUID id(int i) const { return cards[i].id; }
    std::vector<UUID> rows() const { return document->rowIDs(group.id); }
    // The row's cards in reading order.
    std::vector<UUID> cardsOf(const UUID& row) const { return document->gridOrder(row); }

    CanvasItem group;
    std::vector<CanvasItem> cards;
    std::unique_ptr<BoardDocument> document;
    ItemMap original;
};

// Card 1 is named by both rows and must end up in A alone, leaving B with card 2.
TEST_F(RowEditsTest, TheFirstRowNamingACardGetsIt) {
    build(3);
    Edit edit = document->arrangeRows(group.id, Plan{{"A", {id(0), id(1)}}, {"B", {id(1), id(2)}}}, "Rows");
    EXPECT_EQ(document->undoName(), "Rows");
    ASSERT_EQ(rows().size(), 2u);
    const CanvasItem& a = at(*document, rows()[0]);
    const CanvasItem& b = at(*document, rows()[1]);
    EXPECT_EQ(a.text, "A");
    EXPECT_EQ(b.text, "B");
    EXPECT_EQ(cardsOf(a.id), (std::vector<UUID>{id(0), id(1)}));
    EXPECT_EQ(cardsOf(b.id), (std::vector<UUID>{id(2)}));
    // Stacked under the header, each row packed.
    EXPECT_EQ(a.frame, Rect(100, 84, 704, 318));
    // Row A starts 34 below the group's top, at 84, and is 318 high, so B starts at 84 + 318 =
    // 402.
    EXPECT_EQ(b.frame, Rect(100, 402, 704, 318));
    // Cards sit 32 and 72 inside their row: the second column is at 100 + 32 + 220 = 352, and the
    // line at 84 + 72 = 156. Card 2 opens row B at 402 + 72 = 474.
    EXPECT_EQ(at(*document, id(1)).frame.origin, (Point{352, 156}));
    EXPECT_EQ(at(*document, id(2)).frame.origin, (Point{132, 474}));
    // 34 for the header, two rows of 318 and 6 at the bottom make 676.
    EXPECT_EQ(at(*document, group).frame.height(), 676);
    for (const CanvasItem* row : {&a, &b}) {
        EXPECT_EQ(row->role, RegionRole::row);
        EXPECT_EQ(row->parentID, group.id);
        EXPECT_EQ(row->color, CanvasColor::green);
        // One above the group's own z of 4.
        EXPECT_EQ(row->z, 5);
        EXPECT_FALSE(row->isGenerated || row->isCollapsed || row->sourceID || row->subtitle);
    }
}

// With an empty plan the single row has no title; the title for leftover cards is used only when
// the plan names some row.
TEST_F(RowEditsTest, NoRowsPutEveryCardInOneUntitledRow) {
    build(5);
    document->arrangeRows(group.id, {}, "Rows");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(at(*document, rows()[0]).text, "");
    EXPECT_EQ(cardsOf(rows()[0]), (std::vector<UUID>{id(0), id(1), id(2), id(3), id(4)}));
}

TEST_F(RowEditsTest, CardsNoRowNamesGoToMoreInTheirFormerReadingOrder) {
    // The random parent is a placeholder, since build creates the group and its id only later.
    CanvasItem oldRow = rowItem(Rect(100, 600, 704, 318), UUID::random());
    CanvasItem inOldRow = card(132, 672);
    CanvasItem nested = regionItem(Rect(150, 400, 300, 150));
    CanvasItem inNested = card(160, 410);
    CanvasItem label = labelItem(Rect(700, 700, 50, 20));
    build(2, {oldRow, inOldRow, nested, inNested, label});
    // Attach the extras now that the group's id is known.
    document->perform("Attach", [&](Transaction& t) {
        t.update(oldRow.id, [&](CanvasItem& item) { item.parentID = group.id; });
        t.update(nested.id, [&](CanvasItem& item) { item.parentID = group.id; });
        t.update(inOldRow.id, [&](CanvasItem& item) { item.parentID = oldRow.id; });
        t.update(inNested.id, [&](CanvasItem& item) { item.parentID = nested.id; });
        t.update(label.id, [&](CanvasItem& item) { item.parentID = oldRow.id; });
    });
    // The unknown id in the plan is passed over and does not get a row or stop the edit.
    document->arrangeRows(group.id, Plan{{"Picked", {id(1), UUID::random()}}}, "Rows");
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(document->find(oldRow.id), nullptr);
    EXPECT_EQ(cardsOf(rows()[0]), (std::vector<UUID>{id(1)}));
    EXPECT_EQ(at(*document, rows()[1]).text, EditNames::moreRowTitle);
    // Cards are gathered from the whole group, including those in the old row and the nested
    // region, and sorted by position: y 122, then 410, then 672.
    EXPECT_EQ(cardsOf(rows()[1]), (std::vector<UUID>{id(0), inNested.id, inOldRow.id}));
    // What is not a grid card stays in the group.
    EXPECT_EQ(at(*document, label).parentID, group.id);
    EXPECT_EQ(at(*document, nested).parentID, group.id);
}

// Cards 2 and 3 are in no planned row, which is why there are three rows. Equal titles do not
// cause rows to be reused: the second run makes new ids, and undo brings back the first ones.
TEST_F(RowEditsTest, RunningTwiceReplacesTheRowsAndOneUndoBringsThemBack) {
    build(4);
    document->arrangeRows(group.id, Plan{{"A", {id(0)}}, {"B", {id(1)}}}, "Rows");
    const std::vector<UUID> first = rows();
    const ItemMap afterFirst = document->items();
    document->arrangeRows(group.id, Plan{{"A", {id(0)}}, {"B", {id(1)}}}, "Rows");
    const std::vector<UUID> second = rows();
    ASSERT_EQ(second.size(), 3u);
    for (const UUID& row : first) {
        EXPECT_EQ(document->find(row), nullptr);
        EXPECT_EQ(std::count(second.begin(), second.end(), row), 0);
    }
    document->undo();
    EXPECT_EQ(document->items(), afterFirst);
    document->undo();
    EXPECT_EQ(document->items(), original);
}

// Rows take the width of their group, so the group needs its full 704 back before they are laid
// out.
TEST_F(RowEditsTest, ACollapsedGroupIsOpenedFirst) {
    build(2);
    document->perform("Collapse", [&](Transaction& t) { document->setCollapsed(group.id, true, t); });
    document->arrangeRows(group.id, Plan{{"A", {id(0), id(1)}}}, "Rows");
    EXPECT_FALSE(at(*document, group).isCollapsed);
    EXPECT_EQ(at(*document, group).frame.width(), 704);
}

// The refused edit still carries the requested name, yet nothing is recorded. addRow reports the
// same refusal by returning no id.
TEST_F(RowEditsTest, ACardIsNoGroup) {
    build(2);
    Edit edit = document->arrangeRows(id(0), Plan{{"A", {id(1)}}}, "Rows");
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_EQ(edit.name, "Rows");
    EXPECT_FALSE(document->canUndo());
    EXPECT_FALSE(document->addRow(id(0), "New").has_value());
    EXPECT_FALSE(document->addRow(UUID::random(), "New").has_value());
    EXPECT_FALSE(document->canUndo());
}

TEST_F(RowEditsTest, AddRowToARowsGroupAddsAnEmptyRowBelowTheLast) {
    build(3);
    document->arrangeRows(group.id, Plan{{"A", {id(0), id(1)}}, {"B", {id(2)}}}, "Rows");
    const UUID last = rows().back();
    // Raises the last row above the usual z of 5, to tell whether a new row takes its z from the
    // existing rows or from the group.
    document->perform("Raise", [&](Transaction& t) { t.update(last, [](CanvasItem& item) { item.z = 9; }); });
    // Both frames are copies, so they keep the old values once addRow has changed the group.
    const Rect before = at(*document, group).frame;
    const Rect lastFrame = at(*document, last).frame;

    std::optional<UUID> added = document->addRow(group.id, "New");
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(rows().back(), *added);
    const CanvasItem& row = at(*document, *added);
    EXPECT_EQ(row.text, "New");
    EXPECT_EQ(row.z, 9);
    EXPECT_EQ(row.color, CanvasColor::green);
    EXPECT_EQ(row.frame, Rect(100, lastFrame.maxY(), 704, 104));
    EXPECT_EQ(at(*document, group).frame.height(), before.height() + 104);
    EXPECT_EQ(document->undoName(), EditNames::addRow);
}

// A grid has no row to add to, so its cards first go into an untitled row. Both rows belong to one
// edit: after a single undo nothing is left to undo.
TEST_F(RowEditsTest, AddRowToAGridMakesTwoRowsUndoneAtOnce) {
    build(4);
    std::optional<UUID> added = document->addRow(group.id, "Later");
    ASSERT_TRUE(added.has_value());
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1], *added);
    EXPECT_EQ(at(*document, rows()[0]).text, "");
    EXPECT_EQ(cardsOf(rows()[0]), (std::vector<UUID>{id(0), id(1), id(2), id(3)}));
    EXPECT_EQ(at(*document, *added).text, "Later");
    EXPECT_TRUE(cardsOf(*added).empty());
    EXPECT_EQ(document->undoName(), EditNames::addRow);
    document->undo();
    EXPECT_EQ(document->items(), original);
    EXPECT_FALSE(document->canUndo());
}

// Three rows: top (0, 1), middle (2), bottom (3).
class ThreeRowsTest : public RowEditsTest {
protected:
    void SetUp() override {
        build(4);
        document->arrangeRows(group.id, Plan{{"Top", {id(0), id(1)}}, {"Middle", {id(2)}}, {"Bottom", {id(3)}}},
                              "Rows");
        top = rows()[0];
        middle = rows()[1];
        bottom = rows()[2];
    }
    // Read from top to bottom in SetUp. The ids stay usable after an undo, because a removed row
    // comes back with its old id.
    UUID top, middle, bottom;
};

TEST_F(ThreeRowsTest, RemovingTheMiddleRowGivesItsCardsToTheRowAbove) {
    Edit edit = document->removeRows({middle}, "Remove Row");
    EXPECT_EQ(document->find(middle), nullptr);
    EXPECT_EQ(cardsOf(top), (std::vector<UUID>{id(0), id(1), id(2)}));
    // As third card of the top row it goes to 132 + 2 * 220 = 572, and the bottom row moves up to
    // close the gap.
    EXPECT_EQ(at(*document, id(2)).frame.origin, (Point{572, 156}));
    EXPECT_EQ(at(*document, bottom).frame.minY(), at(*document, top).frame.maxY());
    EXPECT_EQ(document->undoName(), "Remove Row");
    document->undo();
    EXPECT_EQ(at(*document, middle).text, "Middle");
    EXPECT_EQ(cardsOf(middle), (std::vector<UUID>{id(2)}));
}

// There is no row above to take the cards, so they go to the middle row, after the card it already
// has.
TEST_F(ThreeRowsTest, RemovingTheTopRowGivesItsCardsToTheFirstRowThatStays) {
    document->removeRows({top}, "Remove Row");
    EXPECT_EQ(cardsOf(middle), (std::vector<UUID>{id(2), id(0), id(1)}));
    EXPECT_EQ(rows(), (std::vector<UUID>{middle, bottom}));
}

TEST_F(ThreeRowsTest, RemovingEveryRowMakesTheGroupAGridAgain) {
    CanvasItem label = labelItem(Rect(700, 500, 40, 20), bottom);
    document->perform("Label", [&](Transaction& t) { t.set(label); });
    // The explicit std::function is needed because each lambda has its own type, from which auto
    // could not deduce a list. The ids are given out of order on purpose: the cards must still
    // return in the order of the rows.
    const auto removals = {
        std::function<Edit()>([&] { return document->removeRows({bottom, top, middle}, "Remove Rows"); }),
        std::function<Edit()>([&] { return document->flattenRows(group.id); }),
    };
    for (const auto& remove : removals) {
        Edit edit = remove();
        EXPECT_TRUE(rows().empty());
        // The same cells that build uses, with the fourth card wrapping to the second line at 122
        // + 234 = 356.
        const Point grid[] = {{132, 122}, {352, 122}, {572, 122}, {132, 356}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(at(*document, id(i)).parentID, group.id);
            EXPECT_EQ(at(*document, id(i)).frame.origin, grid[i]) << i;
        }
        EXPECT_EQ(at(*document, label).parentID, group.id);
        // Puts the three rows back, so the next way of removing them starts from the same board.
        document->undo();
        EXPECT_EQ(rows().size(), 3u);
    }
    document->flattenRows(group.id);
    EXPECT_EQ(document->undoName(), EditNames::backToGrid);
}

// The cases can share one document because none of them may change it; a case that did would also
// spoil the comparison with `original` for those after it.
TEST_F(RowEditsTest, NothingToRemoveGivesAnUnrecordedEmptyEdit) {
    build(4);
    struct Case {
        const char* name;
        std::function<Edit()> run;
    };
    const Case cases[] = {
        {"flattening a group without rows", [&] { return document->flattenRows(group.id); }},
        {"an empty set", [&] { return document->removeRows({}, "Remove Rows"); }},
        {"unknown ids", [&] { return document->removeRows({UUID::random()}, "Remove Rows"); }},
        {"a card of a plain group", [&] { return document->removeRows({id(0)}, "Remove Rows"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.run().isEmpty());
        EXPECT_EQ(document->items(), original);
        EXPECT_FALSE(document->canUndo());
    }
}

}  // namespace
