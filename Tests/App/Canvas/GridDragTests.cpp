#include "GestureFixture.h"
#include "Support/BoardControllerTestAccess.h"
#include "Support/CanvasViewTestAccess.h"

namespace tesselwick::testing {

namespace {

// Grid groups: A (id 2, two columns) with cards 10…13, B (id 3, three columns) with 20 and 21.
std::vector<CanvasItem> twoGrids() {
    std::vector<CanvasItem> items{ControllerFixture::region(2, Rect(0, 0, 484, 540)),
                                  ControllerFixture::region(3, Rect(800, 0, 704, 300))};
    for (int i = 0; i < 4; ++i)
        items.push_back(ControllerFixture::file(10 + i, Rect(32 + (i % 2) * 220.0, 72 + (i / 2) * 234.0, 200, 214),
                                                ControllerFixture::id(2)));
    for (int i = 0; i < 2; ++i)
        items.push_back(
            ControllerFixture::file(20 + i, Rect(832 + i * 220.0, 72, 200, 214), ControllerFixture::id(3)));
    return items;
}

}  // namespace

class GridDragTest : public GestureFixture {
public:
    void SetUp() override {
        open(twoGrids(), Camera({-100, -100}, 0.5));
        BoardControllerTestAccess::tidyGridRegions(*controller);
        for (int n : {10, 11, 12, 13, 20, 21}) slots[n] = item(n).frame.origin;
        for (int n : {2, 3}) groups[n] = item(n).frame;
    }
    std::map<int, Point> slots;
    std::map<int, Rect> groups;
    std::vector<UUID> order(int region) const { return controller->document().gridOrder(id(region)); }
};

TEST_F(GridDragTest, CardsMakeRoomWhileDraggingAndDropIntoTheirSlotAsOneUndo) {
    Point grab = item(10).frame.center();
    press(grab);
    // Within its own group the card floats and its slot stays open.
    moveTo({grab.x + 20, grab.y + 10});
    ASSERT_TRUE(view->gridDrag());
    EXPECT_EQ(view->gridDrag()->target, id(2));
    EXPECT_EQ(view->gridDrag()->sources, IDSet{id(2)});
    for (int n : {11, 12, 13}) EXPECT_EQ(item(n).frame.origin, slots[n]) << n;
    // Over B: A closes its gap, B opens a slot before its first card.
    Point overB = item(20).frame.center();
    moveTo({overB.x - 80, overB.y});
    EXPECT_EQ(view->gridDrag()->target, id(3));
    EXPECT_EQ(view->gridDrag()->index, 0u);
    EXPECT_EQ(item(11).frame.origin, slots[10]);
    EXPECT_EQ(item(20).frame.origin, slots[21]);
    EXPECT_EQ(item(10).parentID, id(2));  // not yet re-parented
    // The same slot again changes nothing.
    Rect before = item(20).frame;
    moveTo({overB.x - 78, overB.y + 2});
    EXPECT_EQ(item(20).frame, before);
    release({overB.x - 78, overB.y + 2});
    EXPECT_FALSE(view->gridDrag());
    EXPECT_EQ(item(10).parentID, id(3));
    EXPECT_EQ(item(10).frame.origin, slots[20]);
    EXPECT_EQ(order(3), (std::vector<UUID>{id(10), id(20), id(21)}));
    EXPECT_EQ(order(2), (std::vector<UUID>{id(11), id(12), id(13)}));
    EXPECT_EQ(undoName(), "Move");

    controller->undo();
    for (int n : {10, 11, 12, 13, 20, 21}) EXPECT_EQ(item(n).frame.origin, slots[n]) << n;
    EXPECT_EQ(item(10).parentID, id(2));
    for (int n : {2, 3}) EXPECT_EQ(item(n).frame, groups[n]) << n;
    EXPECT_FALSE(controller->document().canUndo());
}

// The step that changes the slot moves the card and makes room in one change:
// the card under the pointer is where the pointer put it at once, the cards
// making room slide.
TEST_F(GridDragTest, TheCarriedCardFollowsAtOnceWhileTheOthersSlideAside) {
    Point grab = item(10).frame.center();
    press(grab);
    moveTo({grab.x + 20, grab.y + 10});
    for (auto& [id, layer] : liveLayers()) layer->removeAllAnimations();
    Point overB = item(20).frame.center();
    moveTo({overB.x - 80, overB.y});
    ASSERT_EQ(view->gridDrag()->target, id(3));
    const auto& layers = liveLayers();
    EXPECT_FALSE(layers.at(id(10))->hasAnimations());
    EXPECT_EQ(layers.at(id(10))->frame(), item(10).frame);
    EXPECT_NEAR(item(10).frame.midX(), overB.x - 80, 1e-6);
    EXPECT_NEAR(item(10).frame.midY(), overB.y, 1e-6);
    EXPECT_TRUE(layers.at(id(11))->animation("position")) << "closing A's gap";
    EXPECT_TRUE(layers.at(id(20))->animation("position")) << "opening B's slot";
    EXPECT_TRUE(CanvasViewTestAccess::changeAnimation(*view).carried().empty());
    // A move within the same slot changes only the carried card, at once.
    for (auto& [id, layer] : liveLayers()) layer->removeAllAnimations();
    moveTo({overB.x - 78, overB.y + 2});
    for (int n : {10, 11, 20}) EXPECT_FALSE(layers.at(id(n))->hasAnimations()) << n;
    EXPECT_EQ(layers.at(id(10))->frame(), item(10).frame);
    release({overB.x - 78, overB.y + 2});
}

// Within its own group the slot moves with the pointer: the others close the old
// slot and open the new one in the same step.
TEST_F(GridDragTest, MovingWithinItsOwnGroupMovesItsSlotThere) {
    Point grab = item(10).frame.center();
    press(grab);
    Point beforeLast = {item(13).frame.midX() - 60, item(13).frame.midY()};
    moveTo(beforeLast);
    ASSERT_TRUE(view->gridDrag());
    EXPECT_EQ(view->gridDrag()->target, id(2));
    EXPECT_EQ(view->gridDrag()->index, 2u);
    EXPECT_EQ(item(11).frame.origin, slots[10]);
    EXPECT_EQ(item(12).frame.origin, slots[11]);
    EXPECT_EQ(item(13).frame.origin, slots[13]);
    release(beforeLast);
    EXPECT_EQ(order(2), (std::vector<UUID>{id(11), id(12), id(10), id(13)}));
    EXPECT_EQ(item(10).frame.origin, slots[12]);
}

TEST_F(GridDragTest, LeavingForEmptyCanvasClosesTheGapAndDropsByPosition) {
    Point grab = item(13).frame.center();
    press(grab);
    moveTo({grab.x + 10, grab.y});
    EXPECT_EQ(view->gridDrag()->target, id(2));
    moveTo({grab.x, grab.y + 900});
    EXPECT_FALSE(view->gridDrag()->target);
    EXPECT_FALSE(view->gridDrag()->index);
    EXPECT_EQ(order(2), (std::vector<UUID>{id(10), id(11), id(12), id(13)}));  // still its child until the drop
    release({grab.x, grab.y + 900});
    EXPECT_FALSE(item(13).parentID);
    EXPECT_EQ(order(2), (std::vector<UUID>{id(10), id(11), id(12)}));
}

// The Inbox goes with its last card on the drop, never while the cards may still go back.
TEST_F(GridDragTest, DraggingEveryCardOutOfTheInboxRemovesItOnTheDrop) {
    BoardControllerTestAccess::performInDocument(*controller, "Seed", false, [&](Transaction& t) {
        t.update(id(2), [](CanvasItem& region) { region.role = RegionRole::inbox; });
    });
    const ItemMap before = controller->document().items();
    const Point overB = item(21).frame.center();
    for (bool intoGroup : {true, false}) {
        SCOPED_TRACE(intoGroup);
        controller->setSelection({id(10), id(11), id(12), id(13)});
        const Point grab = item(10).frame.center();
        const Point drop = intoGroup ? Point{overB.x + 80, overB.y} : Point{grab.x, grab.y + 1200};
        press(grab);
        moveTo(drop);
        EXPECT_NE(controller->document().find(id(2)), nullptr) << "kept while dragging";
        release(drop);
        EXPECT_FALSE(controller->document().inbox().has_value());
        controller->undo();
        EXPECT_EQ(controller->document().items(), before);
    }
}

TEST_F(GridDragTest, SeveralCardsKeepTheirReadingOrderInTheTarget) {
    controller->setSelection({id(13), id(10), id(11)});
    Point grab = item(13).frame.center();
    press(grab);
    Point overB = item(21).frame.center();
    moveTo({overB.x + 80, overB.y});
    ASSERT_TRUE(view->gridDrag());
    EXPECT_EQ(view->gridDrag()->ids, (std::vector<UUID>{id(10), id(11), id(13)}));
    release({overB.x + 80, overB.y});
    EXPECT_EQ(order(3), (std::vector<UUID>{id(20), id(21), id(10), id(11), id(13)}));
    EXPECT_EQ(undoName(), "Move Items");
}

TEST_F(GridDragTest, OnlyCardsAndNotesExactly200WideGetGridTreatment) {
    for (double width : {200.0, 210.0}) {
        SCOPED_TRACE(width);
        CanvasItem memo = note(30, Rect(1400, 600, width, 180));
        BoardControllerTestAccess::performInDocument(*controller, "Seed", false, [&](Transaction& t) { t.set(memo); });
        controller->setSelection({id(30), id(10)});
        Point grab = item(30).frame.center();
        press(grab);
        moveTo({grab.x + 40, grab.y});
        EXPECT_EQ(view->gridDrag().has_value(), width == 200);
        release({grab.x + 40, grab.y});
        controller->undo();
    }
}

}  // namespace tesselwick::testing
