/*
 * Checks normalizeCardSizes, which asks a caller's function for the size of a card and applies the
 * answers to a BoardDocument. The tests follow the effects outward: the card's own frame, the
 * packing of the cards in its region, the region's height, and the place of a region below. They
 * also check the return value and the undo history, because the resize is not an edit the user can
 * undo, yet older edits must stay usable after it.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Takes only the id from the item and returns the origin the board holds now, not the one in the
// item. The item must still be on the board, as the result of find is dereferenced unchecked.
Point originOf(const BoardDocument& document, const CanvasItem& item) { return document.find(item.id)->frame.origin; }

// A group at (1000, 500) with six cards in three columns, two rows.
class CardSizesTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = regionItem(Rect(1000, 500, 704, 540));
        // Columns are 220 apart and rows 234. Card 4, for example, lies in column 1 and row 1, at
        // (1252, 806).
        for (int i = 0; i < 6; ++i)
            cards.push_back(card(1032 + (i % 3) * 220, 572 + (i / 3) * 234, group.id));
        std::vector<CanvasItem> items{group};
        items.insert(items.end(), cards.begin(), cards.end());
        document = std::make_unique<BoardDocument>(items);
    }

    // Gives `id` the size `newSize` and every other card its present size.
    static BoardDocument::CardSizeFunction resizing(const UUID& id, Size newSize) {
        // Captures by copy, because the returned function outlives the parameters of this call.
        return [=](const CanvasItem& item) -> std::optional<Size> {
            if (item.id == id) return newSize;
            return item.frame.size;
        };
    }

    CanvasItem group;
    std::vector<CanvasItem> cards;
    std::unique_ptr<BoardDocument> document;
};

TEST_F(CardSizesTest, NothingToChangeReturnsFalseAndKeepsTheHistory) {
    // Puts one known edit on the undo stack, so that a lost, renamed or added entry would show in
    // undoName().
    document->perform("Move", moveBy(cards[0].id, 5, 0));
    // There are two ways to ask for no change: return the size the card already has, or return no
    // size at all.
    const BoardDocument::CardSizeFunction sizeFunctions[] = {
        [](const CanvasItem& item) -> std::optional<Size> { return item.frame.size; },
        [](const CanvasItem&) -> std::optional<Size> { return std::nullopt; },
    };
    for (const auto& size : sizeFunctions) {
        EXPECT_FALSE(document->normalizeCardSizes(size));
        EXPECT_EQ(document->undoName(), "Move");
    }
    document->undo();
    EXPECT_EQ(originOf(*document, cards[0]), cards[0].frame.origin);
}

TEST_F(CardSizesTest, ATallerCardRepacksItsRegionInTheSameColumns) {
    EXPECT_TRUE(document->normalizeCardSizes(resizing(cards[1].id, {200, 300})));
    EXPECT_EQ(document->find(cards[1].id)->frame.size, (Size{200, 300}));
    // Masonry in three columns: the column under the tall card is the lowest.
    const Point expected[] = {{1032, 572}, {1252, 572}, {1472, 572}, {1032, 806}, {1472, 806}, {1252, 892}};
    // After the first row the columns are free from 806, 892 and 806, where 892 is 572 + 300 + a
    // gap of 20. Card 3 takes the leftmost of the two highest places, card 4 the other, and card 5
    // goes under the tall card.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(originOf(*document, cards[i]), expected[i]) << i;
    EXPECT_EQ(document->find(group.id)->frame, Rect(1000, 500, 704, 638));
    // The resize and the repacking leave no undo entry, although the board has changed.
    EXPECT_FALSE(document->canUndo());
}

TEST_F(CardSizesTest, CardsArePackedInReadingOrder) {
    // Swap the places of the first two cards: reading order, not id order, decides.
    document->perform("Swap", [&](Transaction& t) {
        // The heights differ by less than a point, yet the three cards must count as one row.
        // Sorted strictly by y, card 2 at 572 would come before card 0 at 572.4 and push it into
        // the third column.
        t.update(cards[0].id, [](CanvasItem& item) { item.frame.origin = {1252, 572.4}; });
        t.update(cards[1].id, [](CanvasItem& item) { item.frame.origin = {1032, 571.6}; });
    });
    document->normalizeCardSizes(resizing(cards[1].id, {200, 300}));
    EXPECT_EQ(originOf(*document, cards[1]), (Point{1032, 572}));
    EXPECT_EQ(originOf(*document, cards[0]), (Point{1252, 572}));
}

TEST_F(CardSizesTest, UndoNeverRestoresAnOldSize) {
    // The edit moves both the card and its group, so its undo entry concerns an item that is
    // resized later and one that keeps an older origin to return to.
    document->perform("Move", [&](Transaction& t) {
        moveBy(cards[1].id, 0, 3)(t);
        moveBy(group.id, 0, 3)(t);
    });
    document->normalizeCardSizes(resizing(cards[1].id, {200, 300}));
    ASSERT_EQ(document->undoName(), "Move");
    document->undo();
    // Undoing the older move must not bring back the size the card had when that move was made.
    EXPECT_EQ(document->find(cards[1].id)->frame.size, (Size{200, 300}));
    // The group keeps its entry in the older edit.
    EXPECT_EQ(document->find(group.id)->frame.origin, group.frame.origin);
}

TEST_F(CardSizesTest, ARegionHoldingANoteOrCollapsedIsNotRepacked) {
    struct Case {
        const char* name;
        bool addNote;
        bool collapse;
    };
    for (const Case& c : {Case{"holding a note", true, false}, Case{"collapsed", false, true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        document->perform("Prepare", [&](Transaction& t) {
            if (c.addNote) {
                CanvasItem note = card(1032, 1100, group.id);
                note.kind = ItemKind::note;
                note.path.reset();
                t.set(note);
            }
            if (c.collapse) t.update(group.id, [](CanvasItem& item) { item.isCollapsed = true; });
        });
        EXPECT_TRUE(document->normalizeCardSizes(resizing(cards[1].id, {200, 300})));
        EXPECT_EQ(document->find(cards[1].id)->frame, Rect(1252, 572, 200, 300));
        EXPECT_EQ(originOf(*document, cards[4]), cards[4].frame.origin);
        EXPECT_EQ(document->find(group.id)->frame, group.frame);
    }
}

// The card grows from x 10 to x 310 and so covers the neighbour's left edge at 215. Outside a
// region nothing is packed, and the neighbour stays where it is.
TEST(CardSizesLooseTest, ATopLevelCardIsResizedInPlace) {
    CanvasItem loose = card(10, 20);
    CanvasItem neighbour = card(215, 20);
    BoardDocument document({loose, neighbour});
    EXPECT_TRUE(document.normalizeCardSizes([&](const CanvasItem& item) -> std::optional<Size> {
        if (item.id == loose.id) return Size{300, 214};
        return std::nullopt;
    }));
    EXPECT_EQ(document.find(loose.id)->frame, Rect(10, 20, 300, 214));
    EXPECT_EQ(originOf(document, neighbour), neighbour.frame.origin);
}

TEST(CardSizesLooseTest, AGrownRegionIsSeparatedFromTheRegionBelow) {
    CanvasItem upper = regionItem(Rect(0, 0, 264, 318));
    CanvasItem lower = regionItem(Rect(0, 438, 264, 318));
    CanvasItem cardInUpper = card(32, 72, upper.id);
    BoardDocument document({upper, lower, cardInUpper});
    document.normalizeCardSizes([&](const CanvasItem& item) -> std::optional<Size> {
        if (item.id == cardInUpper.id) return Size{200, 314};
        return std::nullopt;
    });
    // The card starts at 72 and is now 314 high, which with the margin of 32 below it makes 418.
    EXPECT_EQ(document.find(upper.id)->frame.height(), 418);
    // The regions were 120 apart (438 - 318). The upper one grew by 100, and the lower one moves
    // down by the same amount, so the distance is kept: 418 + 120 = 538.
    EXPECT_EQ(originOf(document, lower), (Point{0, 538}));
}

}  // namespace
