/*
 * Puts groups, cards and notes on a canvas view and checks what a point on it meets: a grid
 * group's column edge, a group's header, or the item a double click acts on. The answers depend on
 * the camera's zoom, on nesting and on which groups currently have layers, so the tests set the
 * camera or move items between queries. The last test creates notes and labels at given points and
 * follows their parent, selection, editing state and undo name.
 */
#include "GestureFixture.h"

namespace tesselwick::testing {

using HitTests = GestureFixture;

TEST_F(HitTests, ColumnEdgesAndHeadersOfVisibleGroups) {
    // Group 2 holds a card 200 wide and counts as a grid; group 3 holds a note 300 wide and does
    // not, so its edges never answer.
    std::vector<CanvasItem> items{region(2, Rect(0, 0, 484, 300)), file(10, Rect(32, 72, 200, 214), id(2)),
                                  region(3, Rect(1000, 0, 600, 500)), note(4, Rect(1032, 72, 300, 100), id(3))};
    open(items, Camera({-2000, -1000}, 0.1));
    struct Case {
        const char* name;
        double zoom;
        Point p;
        std::optional<int> group;
        bool anchorRight;
    };
    // The reach is uneven: at zoom 0.1 a point 69 outside the left edge still hits, while one 30
    // inside is already past the inner limit of 24. A hit on the left edge sets anchorRight, one
    // on the right edge does not. At 0.05 even a point exactly on the edge finds nothing.
    for (const Case& c : {Case{"outside the left edge at 0.1", 0.1, {-69, 100}, 2, true},
                          Case{"inside only 24 at 0.1", 0.1, {30, 100}, std::nullopt, false},
                          Case{"the right edge", 0.1, {500, 100}, 2, false},
                          Case{"a group that is no grid", 0.1, {1000, 100}, std::nullopt, false},
                          Case{"never at 0.05", 0.05, {0, 100}, std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        view->setCamera(Camera({-2000, -1000}, c.zoom), false);
        auto edge = view->columnEdge(c.p);
        ASSERT_EQ(edge.has_value(), c.group.has_value());
        if (!edge) continue;
        EXPECT_EQ(edge->id, id(*c.group));
        EXPECT_EQ(edge->anchorRight, c.anchorRight);
    }
    view->setCamera(Camera({-100, -100}, 1), false);
    Rect header = ItemLayer::headerRect(item(3), 1, view->titleSpace(item(3)));
    EXPECT_EQ(view->regionHeader(header.center())->id, id(3));
    // This point is inside group 3 but in its body, well below the header.
    EXPECT_FALSE(view->regionHeader({1300, 400}));
    // Groups without a layer (out of view) have no header to hit.
    view->setCamera(Camera({5000, 5000}, 1), false);
    EXPECT_FALSE(view->regionHeader(header.center()));
}

// Where a grid group's edge meets that of a grid group nested one deeper, the
// deeper one resizes; edges follow a group that moved after its layer was made.
TEST_F(HitTests, ColumnEdgesPreferDeeperGroupsAndFollowMoves) {
    // Only parentID makes group 6 deeper; its frame lies far outside group 5's, so depth comes
    // from the parent chain and not from geometry.
    CanvasItem nested = region(6, Rect(490, 0, 300, 300));
    nested.parentID = id(5);
    open({region(2, Rect(0, 0, 484, 300)), region(5, Rect(2000, 0, 100, 100)), nested});
    struct Case {
        const char* name;
        Point p;
        std::optional<int> group;
        bool anchorRight;
    };
    // A failed ASSERT returns from the lambda only, so the remaining cases still run. It also
    // keeps a missing edge from being dereferenced.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        auto edge = view->columnEdge(c.p);
        ASSERT_EQ(edge.has_value(), c.group.has_value());
        if (!edge) return;
        EXPECT_EQ(edge->id, id(*c.group));
        EXPECT_EQ(edge->anchorRight, c.anchorRight);
    };
    // x = 487 is 3 from both edges, 484 and 490, so distance cannot decide and depth does.
    check({"between group 2's right edge and group 6's left", {487, 100}, 6, true});
    check({"inside group 2's right edge", {480, 100}, 2, false});
    // Group 2 keeps its x and now spans y 400 to 700. An edge remembered from the time its layer
    // was made would still answer at (480, 100) and miss (480, 500).
    controller->perform("Move", [&](Transaction& t) {
        t.update(id(2), [](CanvasItem& item) { item.frame.origin.y = 400; });
    });
    for (const Case& c : {Case{"group 6 alone", {487, 100}, 6, true}, Case{"where group 2 was", {480, 100}, std::nullopt, false},
                          Case{"where group 2 went", {480, 500}, 2, false}})
        check(c);
}

TEST_F(HitTests, DoubleClicksActOnWhatTheyMeet) {
    CanvasItem ball = collapsed(4, Rect(1000, 600, 320, 360));
    open({file(1, Rect(0, 0, 200, 214)), region(2, Rect(300, 0, 600, 500)), note(3, Rect(0, 300, 200, 180)), ball});
    // A file card reaches the workspace.
    doubleClick({100, 100});
    EXPECT_EQ(workspace->calls, std::vector<std::string>{"open /files/1.txt"});
    // A note starts editing.
    doubleClick({100, 400});
    EXPECT_EQ(view->editingID(), id(3));
    view->endTextEditing();
    // A group's header renames it; its body fits it, never beyond zoom 1.5.
    Rect header = ItemLayer::headerRect(item(2), 1, view->titleSpace(item(2)));
    // At 60% of the width the click is clear of the chevron near the header's left end.
    doubleClick({header.minX() + header.size.width * 0.6, header.midY()});
    EXPECT_EQ(view->editingID(), id(2));
    view->endTextEditing();
    doubleClick({600, 400});
    // The camera is compared only after the loop has advanced, so that its move to the fitted
    // frame is over.
    loop->advance(1);
    EXPECT_EQ(view->camera(), Camera::fitting(item(2).frame, view->usableViewport(), 60, 1.5));
    EXPECT_LE(view->camera().zoom, 1.5);
    // A ball's body opens it.
    view->setCamera(Camera({-100, -100}, 1), false);
    // The ball's centre is at (1160, 760), so this click lands 40 below it, inside the ball and
    // above the header.
    doubleClick({1160, 800});
    EXPECT_FALSE(item(4).isCollapsed);
    EXPECT_EQ(undoName(), "Expand");
}

TEST_F(HitTests, NewNotesAreCentredSelectedEditedAndNestedInOpenGroups) {
    open({region(2, Rect(0, 0, 600, 500)), collapsed(4, Rect(1000, 0, 320, 360))});
    struct Case {
        const char* name;
        Point at;
        std::optional<int> parent;
    };
    for (const Case& c : {Case{"empty canvas", {300, 800}, std::nullopt}, Case{"an open group", {300, 300}, 2},
                          Case{"inside a ball", {1160, 180}, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        // The note of the previous round is still being edited and empty, so ending the edit
        // deletes it before the next one is made.
        view->endTextEditing();
        view->createTextItem(ItemKind::note, c.at);
        ASSERT_EQ(controller->selection().size(), 1u);
        const CanvasItem made = *controller->document().find(*controller->selection().begin());
        // A note is 200 by 180 around the point: (300, 800) gives an origin of (200, 710).
        EXPECT_EQ(made.frame, Rect(c.at.x - 100, c.at.y - 90, 200, 180));
        EXPECT_EQ(made.color, CanvasColor::yellow);
        EXPECT_EQ(made.text, "");
        // The third point lies within a collapsed group's frame, yet the note gets no parent; only
        // the open group takes it in.
        EXPECT_EQ(made.parentID, c.parent ? std::optional<UUID>(id(*c.parent)) : std::nullopt);
        EXPECT_EQ(view->editingID(), made.id);
        EXPECT_EQ(undoName(), "Add Sticky Note");
    }
    // Left empty, the last note goes again as its own undo step.
    view->endTextEditing();
    EXPECT_EQ(undoName(), "Delete");
    view->createTextItem(ItemKind::label, {0, 900});
    const CanvasItem label = *controller->document().find(*controller->selection().begin());
    // A label is 260 by 36, also centred: 0 - 130 and 900 - 18. Unlike a note it starts without a
    // colour.
    EXPECT_EQ(label.frame, Rect(-130, 882, 260, 36));
    EXPECT_FALSE(label.color);
    EXPECT_EQ(undoName(), "Add Text");
}

}  // namespace tesselwick::testing
