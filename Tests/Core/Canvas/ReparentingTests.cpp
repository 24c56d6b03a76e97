#include <gtest/gtest.h>

#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// A group G (not a grid: it holds a label), a rows group R with two rows, a
// region O holding a rows group inner, and a loose card and note.
class ReparentTest : public ::testing::Test {
protected:
    void SetUp() override {
        group = regionItem(Rect(0, 0, 1000, 1000));
        label = labelItem(Rect(900, 900, 80, 30), group.id);
        rows = regionItem(Rect(2000, 0, 704, 562));
        upper = rowItem(Rect(2000, 34, 704, 318), rows.id);
        lower = rowItem(Rect(2000, 352, 704, 204), rows.id);
        upperCard = card(2032, 106, upper.id);
        outer = regionItem(Rect(4000, 0, 2000, 2000));
        inner = regionItem(Rect(4100, 100, 704, 500), outer.id);
        innerRow = rowItem(Rect(4100, 134, 704, 360), inner.id);
        rowLabel = labelItem(Rect(4150, 400, 80, 30), innerRow.id);  // makes innerRow no grid
        loose = card(-3000, 0);
        note = noteItem(Rect(-3000, 500, 260, 180));
        document = std::make_unique<BoardDocument>(std::vector<CanvasItem>{
            group, label, rows, upper, lower, upperCard, outer, inner, innerRow, rowLabel, loose, note});
    }

    // Moves the item's centre to `centre` and settles it, as the canvas does at a drop.
    void dropAt(const CanvasItem& item, Point centre) {
        const Rect frame = document->find(item.id)->frame;
        const Size offset{centre.x - frame.midX(), centre.y - frame.midY()};
        document->perform("Move", [&](Transaction& t) {
            document->move({item.id}, offset, t);
            document->reparent({item.id}, t);
        });
    }

    std::optional<UUID> parentOf(const CanvasItem& item) const { return document->find(item.id)->parentID; }

    CanvasItem group, label, rows, upper, lower, upperCard, outer, inner, innerRow, rowLabel, loose, note;
    std::unique_ptr<BoardDocument> document;
};

}  // namespace

TEST_F(ReparentTest, CardTakesTheRegionUnderItsCentre) {
    const ItemMap original = document->items();
    dropAt(loose, {500, 500});
    EXPECT_EQ(parentOf(loose), group.id);
    dropAt(loose, {-5000, 0});
    EXPECT_FALSE(parentOf(loose));
    document->undo();
    document->undo();
    EXPECT_EQ(document->items(), original);
}

TEST_F(ReparentTest, RegionMustFitWhollyInsideItsTarget) {
    CanvasItem sticking = regionItem(Rect(-3000, 1000, 600, 400));
    CanvasItem fitting = regionItem(Rect(-3000, 2000, 600, 400));
    document->perform("Add", [&](Transaction& t) {
        t.set(sticking);
        t.set(fitting);
    });
    dropAt(sticking, {850, 200});  // centre inside G, right edge 1150
    EXPECT_FALSE(parentOf(sticking));
    dropAt(fitting, {700, 700});    // right edge 1000 touches G's
    EXPECT_EQ(parentOf(fitting), group.id);
}

TEST(Reparent, RegionNeverLandsInItsOwnContents) {
    CanvasItem outer = regionItem(Rect(0, 0, 2000, 2000));
    CanvasItem moved = regionItem(Rect(100, 100, 800, 800), outer.id);
    CanvasItem nested = regionItem(Rect(200, 200, 400, 400), moved.id);
    BoardDocument document({outer, moved, nested});
    // The centre lands on `nested` (as committed); it and its contents are
    // passed over, so the region under the centre is `outer`.
    Transaction t(document.items());
    document.move({moved.id}, Size{10, 10}, t);
    document.reparent({moved.id}, t);
    EXPECT_EQ(t.find(moved.id)->parentID, outer.id);
    EXPECT_EQ(t.find(nested.id)->parentID, moved.id);
}

TEST_F(ReparentTest, GridCardJoinsTheRowUnderItAndTheRowIsRepacked) {
    dropAt(loose, {2300, 540});  // inside the lower row
    EXPECT_EQ(parentOf(loose), lower.id);
    EXPECT_EQ(document->find(loose.id)->frame.origin, (Point{2032, 352 + 72}));
    EXPECT_EQ(document->find(lower.id)->frame.height(), 318);
    EXPECT_EQ(document->find(rows.id)->frame.height(), 34 + 318 + 318 + 6);  // restacked by the grown row

    dropAt(note, {2300, 20});  // a note too wide for a grid lands beside the rows group
    EXPECT_FALSE(parentOf(note));
}

TEST_F(ReparentTest, NoRowAcceptsTheCardSoItIsTopLevel) {
    dropAt(loose, {4400, 300});  // innerRow holds a label, so it is no grid
    EXPECT_FALSE(parentOf(loose));
}

TEST_F(ReparentTest, NoteOnANestedRowLandsAtTheRowsGroupsLevel) {
    dropAt(note, {4400, 300});
    EXPECT_EQ(parentOf(note), outer.id);
}

TEST_F(ReparentTest, DraggedRowStaysAndItsGroupIsRestacked) {
    dropAt(lower, {500, 500});
    EXPECT_EQ(parentOf(lower), rows.id);
    EXPECT_EQ(document->find(lower.id)->frame, Rect(2000, 352, 704, 104));
    EXPECT_EQ(document->find(rows.id)->frame.height(), 34 + 318 + 104 + 6);
}

TEST_F(ReparentTest, OnlyTopLevelItemsAreSettledAndConnectorsAreSkipped) {
    CanvasItem link = connectorItem(loose.id, note.id);
    document->perform("Link", [&](Transaction& t) { t.set(link); });
    Transaction t(document->items());
    // Move group G (and its label) far away: the label keeps G as its parent.
    document->move({group.id, label.id}, Size{-10000, 0}, t);
    document->reparent({group.id, label.id, link.id}, t);
    EXPECT_EQ(t.find(label.id)->parentID, group.id);
    EXPECT_FALSE(t.find(group.id)->parentID);
    EXPECT_FALSE(t.pending().contains(link.id));
}

TEST_F(ReparentTest, RegionMadeInTheSameTransactionIsNoTarget) {
    Transaction t(document->items());
    CanvasItem fresh = regionItem(Rect(-3200, -200, 800, 800));
    t.set(fresh);
    document->reparent({loose.id}, t);
    EXPECT_FALSE(t.find(loose.id)->parentID);
    EXPECT_FALSE(t.pending().contains(loose.id));
}
