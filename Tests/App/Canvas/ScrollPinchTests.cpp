/*
 * Sends synthetic wheel and touchpad gesture events to a canvas view and checks what they do to
 * the camera and to groups. A wheel event pans or zooms depending on its device and on Ctrl. A
 * pinch is a begin event, zoom steps and an end event; where it starts and which way it goes
 * decide whether it zooms the board or folds and unfolds a group. Tests open a board, send events,
 * and advance the loop where an animation has to run out before the result is read.
 */
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <cmath>

#include "GestureFixture.h"

namespace tesselwick::testing {

namespace {

// A touchpad as libinput reports it to Qt's xcb plugin.
const QPointingDevice* touchpad() {
    // Static because events keep only a pointer to their device, and so that a whole gesture comes
    // from the same one.
    static QPointingDevice device("touchpad", 1, QInputDevice::DeviceType::TouchPad,
                                  QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 3);
    return &device;
}

}  // namespace

class ScrollPinch : public GestureFixture {
public:
    // Takes a point in the view, whereas gesture() takes one on the board.
    void wheel(Point viewPoint, QPoint pixel, QPoint angle, Qt::KeyboardModifiers modifiers, bool fromTouchpad) {
        QPointF local(viewPoint.x, viewPoint.y);
        QWheelEvent event(local, view->mapToGlobal(local), pixel, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false, Qt::MouseEventNotSynthesized,
                          fromTouchpad ? touchpad() : QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void gesture(Qt::NativeGestureType type, Point world, double value = 0) {
        // Converted with the camera of the moment, so a board point is still hit after an earlier
        // event has moved the view.
        QPointF local(at(world).x, at(world).y);
        QNativeGestureEvent event(type, touchpad(), 2, local, local, view->mapToGlobal(local), value, QPointF());
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void pinch(Point world, std::vector<double> steps, Qt::NativeGestureType end = Qt::EndNativeGesture) {
        gesture(Qt::BeginNativeGesture, world);
        for (double m : steps) gesture(Qt::ZoomNativeGesture, world, m);
        // Passing BeginNativeGesture as the end sends no closing event and leaves the pinch
        // running.
        if (end != Qt::BeginNativeGesture) gesture(end, world);
    }
    // A ball (id 4), an open group (id 2) with a card, and a loose card.
    void openGroups() {
        open({region(2, Rect(0, 0, 600, 500)), file(3, Rect(32, 72, 200, 214), id(2)), collapsed(4, Rect(800, 0, 320, 360)),
              file(5, Rect(0, 700, 200, 214))});
    }
    // A point on the group's header, 60% along it and halfway down. The header depends on the zoom
    // and the title's space, so the view must already be open.
    Point headerPoint(int n) {
        Rect header = ItemLayer::headerRect(item(n), view->camera().zoom, view->titleSpace(item(n)));
        return {header.minX() + header.size.width * 0.6, header.midY()};
    }
};

TEST_F(ScrollPinch, WheelsAndTouchpadsPanOrZoomAboutThePointer) {
    struct Case {
        const char* name;
        QPoint pixel;
        QPoint angle;
        bool touchpad;
        bool ctrl;
        double zoom;   // from 1
        Point origin;  // when panning
    };
    for (const Case& c : {
             // One notch is 120 units of angle and scales by exp(0.1), about 1.105; the opposite
             // notch scales by exp(-0.1), so the two cancel out.
             Case{"one notch zooms in", {}, {0, 120}, false, false, std::exp(0.1), {}},
             Case{"one notch with Ctrl", {}, {0, -120}, false, true, std::exp(-0.1), {}},
             Case{"pixel deltas pan", {30, -12}, {240, -96}, true, false, 1, {-130, -88}},
             Case{"pixel deltas with Ctrl zoom", {0, 20}, {0, 160}, true, true, std::exp(0.2), {}},
             Case{"touchpad angles only pan", {}, {80, 40}, true, false, 1, {-110, -105}},
             Case{"touchpad angles with Ctrl zoom", {}, {0, 80}, true, true, std::exp(0.1), {}},
         }) {
        SCOPED_TRACE(c.name);
        open({file(1, Rect(0, 0, 200, 214))});
        Point pointer{400, 300};
        Point under = view->camera().toWorld(pointer);
        wheel(pointer, c.pixel, c.angle, c.ctrl ? Qt::ControlModifier : Qt::NoModifier, c.touchpad);
        EXPECT_NEAR(view->camera().zoom, c.zoom, 1e-12);
        if (c.zoom == 1) {
            EXPECT_EQ(view->camera().origin, c.origin);
        } else {
            // Zooming must leave the board point under the pointer where it was.
            EXPECT_NEAR(view->camera().toWorld(pointer).x, under.x, 1e-9);
            EXPECT_NEAR(view->camera().toWorld(pointer).y, under.y, 1e-9);
        }
        // The camera has to reach the board's record too, not just the view.
        EXPECT_EQ(controller->record.get().camera, view->camera());
        view.reset();
    }
}

// The steps of a pinch add up, and the total at the end decides: 0.1 + 0.3 opens the ball, while
// 0.2 alone, or 0.4 - 0.3 = 0.1, lets it fall back. The pinch starts at the centre of the ball,
// (800 + 160, 180).
TEST_F(ScrollPinch, PinchOverABallOpensItWhenSpreadFarEnough) {
    struct Case {
        const char* name;
        std::vector<double> steps;
        bool kept;
    };
    for (const Case& c : {Case{"0.4 in total keeps", {0.1, 0.3}, true}, Case{"0.2 goes back", {0.2}, false},
                          Case{"a pause first still decides", {0, 0.4}, true},
                          Case{"reversing lowers the progress", {0.4, -0.3}, false}}) {
        SCOPED_TRACE(c.name);
        openGroups();
        Camera before = view->camera();
        pinch({960, 180}, c.steps);
        // A pinch that drives a group must not zoom the board as well.
        EXPECT_EQ(view->camera(), before);
        EXPECT_FALSE(view->pinch());
        loop->advance(2);  // a given-up change goes back once its animation has run back
        if (c.kept) {
            EXPECT_FALSE(item(4).isCollapsed);
            EXPECT_EQ(undoName(), "Expand");
        } else {
            EXPECT_TRUE(item(4).isCollapsed);
            // A change that was given up leaves no undo step behind.
            EXPECT_FALSE(controller->document().canUndo());
        }
        view.reset();
    }
}

TEST_F(ScrollPinch, WhatAPinchStartsOver) {
    struct Case {
        const char* name;
        bool pinchGroups;
        std::function<Point(ScrollPinch&)> where;
        double m;
        bool zooms;
    };
    // A pinch drives a group only if it can change it: spreading opens a ball and pinching in
    // closes an open group by its header. The opposite direction zooms, as does a pinch on the
    // group's body, here a point below the header and beside the card.
    for (const Case& c : {
             Case{"a ball, inwards", true, [](ScrollPinch&) { return Point{960, 180}; }, -0.2, true},
             Case{"a ball with pinchGroups off", false, [](ScrollPinch&) { return Point{960, 180}; }, 0.2, true},
             Case{"an open group's header, inwards", true, [](ScrollPinch& f) { return f.headerPoint(2); }, -0.3, false},
             Case{"an open group's header, spreading", true, [](ScrollPinch& f) { return f.headerPoint(2); }, 0.3, true},
             Case{"an open group's body", true, [](ScrollPinch&) { return Point{400, 400}; }, -0.3, true},
             Case{"empty canvas", true, [](ScrollPinch&) { return Point{400, 1200}; }, 0.3, true},
         }) {
        SCOPED_TRACE(c.name);
        pinchGroups = c.pinchGroups;
        openGroups();
        Point at = c.where(*this);
        gesture(Qt::BeginNativeGesture, at);
        gesture(Qt::ZoomNativeGesture, at, c.m);
        if (c.zooms) {
            // The step is added to 1 as a factor: -0.2 takes the zoom from 1 to 0.8.
            EXPECT_NEAR(view->camera().zoom, 1 + c.m, 1e-12);
            EXPECT_TRUE(std::holds_alternative<CanvasView::PinchZooming>(*view->pinch()));
        } else {
            EXPECT_EQ(view->camera().zoom, 1);
            EXPECT_TRUE(std::holds_alternative<CanvasView::PinchToggling>(*view->pinch()));
        }
        gesture(Qt::EndNativeGesture, at);
        // Read without advancing the loop: a change that is kept counts as soon as the gesture
        // ends, and 0.3 inwards is enough to keep it.
        if (!c.zooms) {
            EXPECT_TRUE(item(2).isCollapsed);
        }
        EXPECT_FALSE(controller->pinching());
        view.reset();
    }
}

TEST_F(ScrollPinch, ARefusedToggleZoomsAndAnUnfinishedOneIsNeverKept) {
    openGroups();
    // Another toggle runs: the controller refuses, the pinch zooms.
    ASSERT_TRUE(controller->beginInteractiveToggle(id(2)));
    // The same spread over the ball would open it if the controller were free; refused, it falls
    // back to a zoom of 1 + 0.5.
    pinch({960, 180}, {0.5});
    EXPECT_NEAR(view->camera().zoom, 1.5, 1e-12);
    controller->finishInteractiveToggle(false);
    view.reset();

    struct Case {
        const char* name;
        std::function<void(ScrollPinch&)> interrupt;
    };
    // Three ways for a pinch to lose its end event. Each must give the toggle up and put the board
    // back.
    for (const Case& c : {Case{"a second Begin", [](ScrollPinch& f) { f.gesture(Qt::BeginNativeGesture, {960, 180}); }},
                          Case{"deactivation",
                               [](ScrollPinch& f) {
                                   // Sent straight to the view, so the test does not depend on a
                                   // window manager to change the active window.
                                   QEvent change(QEvent::ActivationChange);
                                   QCoreApplication::sendEvent(f.view.get(), &change);
                               }},
                          Case{"hiding", [](ScrollPinch& f) { f.view->hide(); }}}) {
        SCOPED_TRACE(c.name);
        openGroups();
        gesture(Qt::BeginNativeGesture, {960, 180});
        // Well past the 0.4 that is kept after a proper end, so the ball can only close again
        // because of the interruption.
        gesture(Qt::ZoomNativeGesture, {960, 180}, 0.7);
        ASSERT_TRUE(controller->pinching());
        c.interrupt(*this);
        EXPECT_FALSE(controller->pinching());
        loop->advance(2);  // the board goes back once the animation has run back
        EXPECT_TRUE(item(4).isCollapsed);
        EXPECT_FALSE(controller->document().canUndo());
        view.reset();
    }
}

TEST_F(ScrollPinch, UnusableMagnificationsChangeNothing) {
    openGroups();
    Camera before = view->camera();
    // Sent over empty canvas, where a usable step would zoom. A step of -1 would make the factor 1
    // - 1 = 0 and the zoom with it; NaN and infinity would spoil the camera for good.
    pinch({400, 1200}, {std::nan(""), INFINITY, -1});
    EXPECT_EQ(view->camera(), before);
}

TEST_F(ScrollPinch, SmartMagnifyFramesTheItemThenTheWholeBoard) {
    open({file(1, Rect(0, 0, 200, 214)), file(2, Rect(3000, 2000, 200, 214))}, Camera({-100, -100}, 0.5));
    gesture(Qt::SmartZoomNativeGesture, {100, 100});
    loop->advance(1);
    // The card's frame grown by its own size on every side: x from 0 - 200 = -200 with a width of
    // 3 * 200 = 600, and y from -214 with a height of 3 * 214 = 642.
    Camera framed = Camera::fitting(Rect(-200, -214, 600, 642), view->usableViewport(), 60, 1.2);
    EXPECT_EQ(view->camera(), framed);
    // The same board point, converted with the new camera, so it lands on the card that is already
    // framed and the view moves out to the whole board.
    gesture(Qt::SmartZoomNativeGesture, {100, 100});
    loop->advance(1);
    EXPECT_EQ(view->camera(),
              Camera::fitting(*controller->document().contentBounds(), view->usableViewport(), 60, 1.5));
}

}  // namespace tesselwick::testing
