#pragma once

#include <QCoreApplication>
#include <QMouseEvent>

#include "CanvasViewFixture.h"
#include "Model/ShelfPort.h"

namespace tesselwick::testing {

// The action wheel's stand-in: records what the canvas asks of it.
class FakeWheel final : public ActionWheelPort {
public:
    bool accepts = true;
    bool hovered = true;
    // Calls are logged in order as short words, so that a test can compare a whole sequence at
    // once.
    std::vector<std::string> calls;
    int performed = 0;

    // The log keeps the number of ids and not the ids themselves: one card with tools gives "open
    // 1 tools", a refusal without them "declined 1".
    bool open(const IDSet& ids, Point, bool tools, Point) override {
        calls.push_back(std::string(accepts ? "open " : "declined ") + std::to_string(ids.size()) +
                        (tools ? " tools" : ""));
        return accepts;
    }
    void track(Point) override { calls.push_back("track"); }
    void placeGhost(Point) override { calls.push_back("ghost"); }
    // Taking an action and running it are logged apart, so a test can see what happens in between,
    // such as closing. The returned function refers to this wheel, which must outlive it; with
    // nothing hovered it is empty.
    std::function<void()> takeHoveredAction() override {
        calls.push_back("take");
        if (!hovered) return nullptr;
        return [this] {
            calls.push_back("perform");
            ++performed;
        };
    }
    void close() override { calls.push_back("close"); }
};

// A Shelf that keeps what it was asked to pin.
class FakeShelf final : public ShelfPort {
public:
    // One entry for each call, so two pins of one file differ from one pin of two.
    std::vector<std::vector<std::string>> pinned;
    void pin(const std::vector<std::string>& paths) override { pinned.push_back(paths); }
};

// A shown canvas under a fixed camera; pointer events in board points.
class GestureFixture : public CanvasViewFixture {
public:
    // The "pinchGroups" setting the canvas reads.
    bool pinchGroups = true;

    void open(const std::vector<CanvasItem>& items, Camera camera = Camera({-100, -100}, 1)) {
        // The default camera puts board point (0, 0) at view point (100, 100). Camera and items
        // are stored first, because the board opened below starts from them.
        record.camera = camera;
        seed(items);
        controller = openBoard(false);
        view = std::make_unique<CanvasView>(controller, hud, canvasServices());
        // The setting is read at the time of asking, so a test may change pinchGroups after
        // opening.
        view->setPinchGroups([this] { return pinchGroups; });
        view->resize(1280, 800);
        view->show();
        loop->runPending();
    }

    // As open without the pinch hook, with `shelf` among the controller's services.
    void openSharingShelf(const std::vector<CanvasItem>& items, std::shared_ptr<ShelfPort> shelf) {
        record.camera = Camera({-100, -100}, 1);
        seed(items);
        // Works on its own copy of the services, so the shelf is added for this controller and
        // nowhere else.
        ControllerServices withShelf = services();
        withShelf.shelf = std::move(shelf);
        controller = BoardController::make(record, store, withShelf);
        view = std::make_unique<CanvasView>(controller, hud, canvasServices());
        view->resize(1280, 800);
        view->show();
        loop->runPending();
    }

    // The camera is read at each call, so after a pan or zoom the same board point leads to
    // another view point.
    Point at(Point world) const { return view->camera().toView(world); }

    // As in Qt, `button` is the one that changed and `buttons` are those held after the event. A
    // press therefore names its button in both, a move has no changed button, and a release leaves
    // none held.
    void mouse(QEvent::Type type, Point viewPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
        QPointF local(viewPoint.x, viewPoint.y);
        QMouseEvent event(type, local, view->mapToGlobal(local), button, buttons, modifiers);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void press(Point world, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, at(world), button, button, modifiers);
    }
    void moveTo(Point world, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseMove, at(world), Qt::NoButton, button, modifiers);
    }
    // Takes a view point as it is, which lets a drag leave the view, for example at x = −40.
    void moveToView(Point viewPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseMove, viewPoint, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    void release(Point world, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonRelease, at(world), button, Qt::NoButton, modifiers);
    }
    void click(Point world, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(world, modifiers);
        release(world, modifiers);
    }
    // Press, a few steps on the way, release.
    void dragAlong(Point from, Point to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(from, modifiers);
        // The steps lie at a quarter, half, three quarters and the full way: from 0 to 100 that is
        // 25, 50, 75 and 100. The last move already reaches the end, so the release adds no
        // movement.
        for (int step = 1; step <= 4; ++step)
            moveTo({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}, modifiers);
        release(to, modifiers);
    }
    void doubleClick(Point world) {
        click(world);
        // Qt sends press, release, double-click, release: the double-click event stands in for the
        // second press.
        mouse(QEvent::MouseButtonDblClick, at(world), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        release(world);
    }

    // The item must exist, as the result of the search is used without a check for null.
    const CanvasItem& item(int n) const { return *controller->document().find(id(n)); }
    std::string undoName() const { return controller->document().undoName().value_or("(none)"); }
    static CanvasItem collapsed(int n, Rect frame) {
        CanvasItem group = region(n, frame);
        group.isCollapsed = true;
        return group;
    }
};

}  // namespace tesselwick::testing
