/*
 * Covers how rows and cards are found and ordered, how a rows group is stacked, and which grid a
 * point falls on. The queries come in two forms: one reads the committed items, the other takes a
 * transaction and sees its staged changes. Restacking builds on that order: it places rows under
 * the header, packs their cards, fits the group's height and pushes items below if the group grew.
 * Most restack tests stay inside a transaction that is never committed and read frames through
 * frameIn.
 */
#include <gtest/gtest.h>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

// The fixed ids make the order predictable: A0, B0, BB, C0. By position `created` at (0, 0) would
// come first and `joining` last. The card that left and the one removed must not appear, although
// the committed items still list them under the region.
TEST(RowQueries, ChildrenAsTheTransactionSeesThem) {
    CanvasItem region = regionItem(Rect(0, 0, 704, 600));
    region.id = idFrom("00000000-0000-0000-0000-0000000000AA");
    CanvasItem late = card(500, 500, region.id);
    late.id = idFrom("C0000000-0000-0000-0000-000000000000");
    CanvasItem early = card(32, 72, region.id);
    early.id = idFrom("B0000000-0000-0000-0000-000000000000");
    CanvasItem leaving = card(252, 72, region.id);
    CanvasItem removed = card(472, 72, region.id);
    CanvasItem joining = card(2000, 2000);
    joining.id = idFrom("A0000000-0000-0000-0000-000000000000");
    BoardDocument document({region, late, early, leaving, removed, joining});
    Transaction transaction(document.items());
    transaction.update(leaving.id, [](CanvasItem& item) { item.parentID.reset(); });
    transaction.remove(removed.id);
    transaction.update(joining.id, [&](CanvasItem& item) { item.parentID = region.id; });
    CanvasItem created = card(0, 0, region.id);
    created.id = idFrom("BB000000-0000-0000-0000-000000000000");
    transaction.set(created);

    // Id text order, whatever the positions.
    EXPECT_EQ(document.children(region.id, transaction),
              (std::vector<UUID>{joining.id, early.id, created.id, late.id}));
}

// `right` comes before `left` because its y is smaller, 10.4 against 10.6, and x does not outweigh
// even that small gap. The note that is 200 wide counts as a grid card, while the one of 201 is
// too wide; labels and nested regions are left out.
TEST(RowQueries, CardOrderKeepsOnlyGridCardsInReadingOrder) {
    CanvasItem region = regionItem(Rect(0, 0, 2000, 2000));
    CanvasItem right = card(900, 10.4, region.id);
    CanvasItem left = card(10, 10.6, region.id);
    CanvasItem rowB = card(600, 400.4, region.id);
    CanvasItem rowA = noteItem(Rect(300, 399.6, 200, 100), region.id);
    CanvasItem wide = noteItem(Rect(0, 0, 201, 100), region.id);
    CanvasItem label = labelItem(Rect(0, 0, 100, 30), region.id);
    CanvasItem nested = regionItem(Rect(0, 0, 300, 300), region.id);
    BoardDocument document({region, right, left, rowB, rowA, wide, label, nested});
    Transaction transaction(document.items());
    EXPECT_EQ(document.cardOrder(region.id, transaction), (std::vector<UUID>{right.id, left.id, rowA.id, rowB.id}));
}

TEST(RowQueries, RowsTopToBottomThenById) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 1000));
    CanvasItem lower = rowItem(Rect(0, 500, 704, 104), group.id);
    CanvasItem tiedB = rowItem(Rect(0, 34, 704, 104), group.id);
    tiedB.id = idFrom("B0000000-0000-0000-0000-000000000000");
    CanvasItem tiedA = rowItem(Rect(0, 34, 704, 104), group.id);
    tiedA.id = idFrom("A0000000-0000-0000-0000-000000000000");
    // An ordinary region among the rows: it is higher up than all of them, yet it must not be
    // listed.
    CanvasItem plain = regionItem(Rect(0, 10, 100, 100), group.id);
    CanvasItem lone = regionItem(Rect(2000, 0, 704, 300));
    BoardDocument document({group, lower, tiedB, tiedA, plain, lone, card(2032, 72, lone.id)});
    EXPECT_EQ(document.rowIDs(group.id), (std::vector<UUID>{tiedA.id, tiedB.id, lower.id}));
    EXPECT_TRUE(document.isRowsGroup(group.id));
    EXPECT_FALSE(document.isRowsGroup(lone.id));
    // A row is not itself a rows group, since it holds no rows.
    EXPECT_FALSE(document.isRowsGroup(lower.id));

    Transaction transaction(document.items());
    transaction.update(lower.id, [](CanvasItem& item) { item.frame.origin.y = 0; });
    CanvasItem added = rowItem(Rect(0, 200, 704, 104), group.id);
    transaction.set(added);
    // The staged move to y 0 puts `lower` first, and the staged row at 200 comes last.
    EXPECT_EQ(document.rowIDs(group.id, transaction), (std::vector<UUID>{lower.id, tiedA.id, tiedB.id, added.id}));
    EXPECT_EQ(document.rowIDs(group.id).size(), 3u);  // committed state unchanged
}

namespace {

// A top-level group at y 100 with two rows out of place: the upper holding
// three cards (packed height 318), the lower empty (104), and a card below.
class RestackTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = regionItem(Rect(0, 100, 704, 400));
        upper = rowItem(Rect(50, 150, 704, 10), group.id, "Upper");
        lower = rowItem(Rect(0, 700, 704, 300), group.id, "Lower");
        // The y values 150, 160 and 170 set the reading order, so it is cards[2], cards[0],
        // cards[1] and differs from the order in the vector.
        cards = {card(450, 160, upper.id), card(60, 170, upper.id), card(700, 150, upper.id)};
        below = card(0, 600);
        std::vector<CanvasItem> all{group, upper, lower, below};
        all.insert(all.end(), cards.begin(), cards.end());
        document = std::make_unique<BoardDocument>(all);
    }

    Rect frameOf(const CanvasItem& item) const { return document->find(item.id)->frame; }

    CanvasItem group, upper, lower, below;
    std::vector<CanvasItem> cards;
    std::unique_ptr<BoardDocument> document;
};

}  // namespace

TEST_F(RestackTest, StacksRowsUnderTheHeaderAndFitsTheGroup) {
    const ItemMap original = document->items();
    document->perform("Restack", [&](Transaction& t) { document->restackRows(group.id, std::nullopt, t); });
    // The group starts at 100, so the upper row goes to 100 + 34 = 134 and the lower to 134 + 318
    // = 452. With 104 for the empty row and 6 at the bottom, the group is 34 + 318 + 104 + 6 = 462
    // high.
    EXPECT_EQ(frameOf(upper), Rect(0, 134, 704, 318));
    EXPECT_EQ(frameOf(lower), Rect(0, 452, 704, 104));
    EXPECT_EQ(frameOf(group), Rect(0, 100, 704, 462));
    // The cards moved with their row and were packed in their reading order.
    EXPECT_EQ(frameOf(cards[2]).origin, (Point{32, 206}));
    EXPECT_EQ(frameOf(cards[0]).origin, (Point{252, 206}));
    EXPECT_EQ(frameOf(cards[1]).origin, (Point{472, 206}));
    // The group grew from 400 to 462: the card 100 below its old bottom is pushed.
    EXPECT_EQ(frameOf(below).origin, (Point{0, 562 + 120}));
    document->undo();
    EXPECT_EQ(document->items(), original);
}

// A given order overrides the rows' positions, and the unknown id takes up no space: the upper row
// follows directly at 134 + 104 = 238.
TEST_F(RestackTest, ExplicitOrderStacksAsGiven) {
    Transaction t(document->items());
    document->restackRows(group.id, std::vector<UUID>{lower.id, UUID::random(), upper.id}, t);
    EXPECT_EQ(frameIn(t, lower), Rect(0, 134, 704, 104));
    EXPECT_EQ(frameIn(t, upper), Rect(0, 238, 704, 318));
}

// The group's bottom rises from 700 to 562, but the card keeps its y of 720 and is not pulled up
// after it.
TEST_F(RestackTest, AShrinkingGroupMovesNothingBelow) {
    Transaction t(document->items());
    t.update(group.id, [](CanvasItem& item) { item.frame.size.height = 600; });
    t.update(below.id, [](CanvasItem& item) { item.frame.origin.y = 720; });
    document->restackRows(group.id, std::nullopt, t);
    EXPECT_EQ(frameIn(t, group).height(), 462);
    EXPECT_EQ(frameIn(t, below).origin.y, 720);
}

// Its y of 5000 only decides that it comes last; it is then placed at 452 + 104 = 556, and the
// group grows by its 104 to 566.
TEST_F(RestackTest, RowStagedInTheSameTransactionIsStacked) {
    Transaction t(document->items());
    CanvasItem added = rowItem(Rect(0, 5000, 704, 104), group.id);
    t.set(added);
    document->restackRows(group.id, std::nullopt, t);
    EXPECT_EQ(frameIn(t, added), Rect(0, 556, 704, 104));
    EXPECT_EQ(frameIn(t, group).height(), 566);
}

// The height becomes 104 whatever it was. Only growth pushes: from 80 to 104 the card goes to 104
// + 120 = 224, while at 104 or 300 it stays at 150.
TEST(Restack, WithoutRowsTheGroupIsLeastHigh) {
    struct Case {
        double height;
        bool pushes;
    };
    for (const Case c : {Case{80, true}, Case{104, false}, Case{300, false}}) {
        CanvasItem group = regionItem(Rect(0, 0, 704, c.height));
        CanvasItem below = card(0, 150);
        BoardDocument document({group, below});
        Transaction t(document.items());
        document.restackRows(group.id, std::nullopt, t);
        EXPECT_EQ(frameIn(t, group).height(), 104);
        EXPECT_EQ(frameIn(t, below).origin.y, c.pushes ? 224 : 150) << c.height;
    }
}

// A row that is 0.4 off the group's width keeps its own width, while one that is 0.6 off is set to
// 704.
TEST(Restack, RowWidthFollowsTheGroupBeyondHalfAPoint) {
    CanvasItem group = regionItem(Rect(0, 0, 704, 500));
    CanvasItem close = rowItem(Rect(0, 34, 703.6, 104), group.id);
    CanvasItem off = rowItem(Rect(0, 138, 703.4, 104), group.id);
    BoardDocument document({group, close, off});
    Transaction t(document.items());
    document.restackRows(group.id, std::nullopt, t);
    EXPECT_EQ(frameIn(t, close).width(), 703.6);
    EXPECT_EQ(frameIn(t, off).width(), 704);
}

// Inside a rows group the target is the row nearest in height, even where the point is on no row.
// At 462 both rows are 10 away and the upper wins; at 463 the distances are 11 and 9, so the lower
// is taken.
TEST(GridTarget, NearestRowOrTheGridUnderThePoint) {
    CanvasItem group = regionItem(Rect(0, 100, 704, 600));
    CanvasItem first = rowItem(Rect(0, 134, 704, 318), group.id);   // to 452
    CanvasItem second = rowItem(Rect(0, 472, 704, 104), group.id);  // to 576
    CanvasItem grid = regionItem(Rect(1000, 0, 704, 400));
    CanvasItem plain = regionItem(Rect(2000, 0, 704, 400));
    BoardDocument document({group, first, second, card(32, 206, first.id), grid, card(1032, 72, grid.id), plain,
                            labelItem(Rect(2032, 72, 100, 30), plain.id)});
    struct Case {
        Point point;
        std::optional<UUID> target;
    };
    const Case cases[] = {
        {{300, 110}, first.id},     // the group's top inset
        {{300, 690}, second.id},    // below the last row
        {{300, 462}, first.id},     // 10 from each: the upper wins
        {{300, 463}, second.id},
        {{300, 300}, first.id},     // inside the first row, over its card: the row is a grid
        {{1300, 300}, grid.id},
        {{2300, 300}, std::nullopt},  // an ordinary group
        {{5000, 5000}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(document.gridTarget(c.point), c.target) << c.point.x << "," << c.point.y;
    // Ids in the second argument are passed over, and no other grid lies under this point.
    EXPECT_EQ(document.gridTarget({1300, 300}, {grid.id}), std::nullopt);
}
