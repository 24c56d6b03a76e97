/*
 * Replaces the desktop around a ShelfController with fakes for its panel, screens, event monitors,
 * tray item and workspace. ShelfFixture wires them into the controller's services and keeps
 * handles to them, so a test can set inputs and read what was recorded. A press goes from the
 * fixture through the fake monitors to the controller, whose response appears as strings in the
 * fake window's calls. Time moves only when a test advances the manual loop, which also runs the
 * fade completions.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "App/Model/FakePorts.h"
#include "Runtime/ManualLoop.h"
#include "Shelf/Model/ShelfController.h"

namespace tesselwick::testing {

// Position, then size: Rect(1162, 300, 272, 300) reads "1162,300 272x300".
inline std::string describe(const Rect& rect) {
    std::ostringstream out;
    out << rect.minX() << "," << rect.minY() << " " << rect.width() << "x" << rect.height();
    return out.str();
}

// Records what the controller asks of the panel, in order; an alpha
// animation's completion runs on the loop once its duration has passed.
class FakeShelfWindow final : public ShelfWindow {
public:
    explicit FakeShelfWindow(std::shared_ptr<ManualLoop> loop) : loop_(std::move(loop)) {}

    std::vector<std::string> calls;
    Rect currentFrame{0, 0, 272, 480};
    // Follows orderFront and orderOut alone; a fade to alpha 0 leaves it true.
    bool isOnScreen = false;
    // What presentedTranslation answers; none stands for a layer without one.
    std::optional<double> presented = 0.0;

    Rect frame() const override { return currentFrame; }
    void setFrame(Rect frame) override {
        currentFrame = frame;
        calls.push_back("frame " + describe(frame));
    }
    void orderFront() override {
        isOnScreen = true;
        calls.push_back("front");
    }
    void orderOut() override {
        isOnScreen = false;
        calls.push_back("out");
    }
    void setAlpha(double alpha) override { calls.push_back("alpha " + number(alpha)); }
    // The request is recorded at once, and an empty completion schedules nothing. A later
    // animation does not cancel an earlier completion, which still runs at its own time; the test
    // of a show during a running hide relies on this.
    void animateAlpha(double alpha, double duration, std::function<void()> completion) override {
        calls.push_back("fade " + number(alpha) + " " + number(duration));
        if (completion) loop_->schedule(duration, std::move(completion));
    }
    std::optional<double> presentedTranslation() const override { return presented; }
    // Leaves presented untouched, so a test plays the moving layer by assigning that field itself.
    void slide(double from, double to, double duration, Curve curve) override {
        calls.push_back("slide " + number(from) + ">" + number(to) + " " + number(duration) + " (" +
                        number(curve.x1) + "," + number(curve.y1) + "," + number(curve.x2) + "," +
                        number(curve.y2) + ")");
    }
    void resetTranslation() override { calls.push_back("reset"); }
    // The object's address is unique, so a press can be reported as coming from this very panel.
    NativeWindow nativeWindow() const override { return this; }

    // The default stream format keeps six significant digits and drops trailing zeros: 36.0 reads
    // "36" and 0.24 reads "0.24".
    static std::string number(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

private:
    std::shared_ptr<ManualLoop> loop_;
};

class FakeScreens final : public Screens {
public:
    Point pointerAt{0, 0};
    bool buttonHeld = false;
    std::vector<Screen> all;
    // Separate from all, so a test can take away the main screen while other screens remain.
    std::optional<Screen> main;

    Point pointer() const override { return pointerAt; }
    bool anyButtonHeld() const override { return buttonHeld; }
    std::vector<Screen> screens() const override { return all; }
    std::optional<Screen> mainScreen() const override { return main; }
};

// Monitors the test fires by hand; refused scopes return no handle.
class FakeEventMonitors final : public EventMonitors {
public:
    struct Monitor {
        Scope scope;
        Events events;
        Handler handler;
    };
    // Ordered by handle, and handles rise, so monitors fire in the order they were added.
    std::map<Handle, Monitor> installed;
    bool refuseGlobal = false;
    int added = 0;

    std::optional<Handle> add(Scope scope, Events events, Handler handler) override {
        // Refused before the count, so added holds successful installs only; removal does not
        // lower it.
        if (refuseGlobal && scope == Scope::global) return std::nullopt;
        ++added;
        installed.emplace(next_, Monitor{scope, events, std::move(handler)});
        // Handles are not reused, so a stale one cannot remove a newer monitor.
        return next_++;
    }
    void remove(Handle handle) override { installed.erase(handle); }

    std::size_t count(Scope scope, Events events) const {
        std::size_t result = 0;
        for (const auto& [handle, monitor] : installed) result += monitor.scope == scope && monitor.events == events;
        return result;
    }
    // Fires every monitor of that scope and kind; local ones report `window`.
    void fire(Scope scope, Events events, NativeWindow window = nullptr) {
        // A handler may remove monitors, as a press that hides the Shelf does. Walking a copy
        // keeps both the iteration and the running handler valid, and the contains check skips a
        // monitor that an earlier handler has just removed.
        auto snapshot = installed;
        for (auto& [handle, monitor] : snapshot) {
            if (monitor.scope == scope && monitor.events == events && installed.contains(handle)) {
                // A global press belongs to another program, so any window passed in is dropped.
                monitor.handler(scope == Scope::global ? nullptr : window);
            }
        }
    }

private:
    Handle next_ = 1;
};

class FakeStatusItem final : public StatusItem {
public:
    // The action handed over by the controller; calling it plays a click on the icon.
    std::function<void()> clicked;
    // Null stands for a tray icon drawn by another program; a test sets it to give the item its
    // own window.
    NativeWindow window = nullptr;
    NativeWindow buttonWindow() const override { return window; }
};

class FakeAccessibility final : public Workspace {
public:
    bool reduced = false;
    bool open(const std::string&) override { return true; }
    void reveal(const std::vector<std::string>&) override {}
    bool moveToTrash(const std::string&) override { return false; }
    // The one answer tests vary; the others are fixed and touch no files.
    bool reduceMotion() const override { return reduced; }
};

// A controller over fakes on a virtual clock, one 1440 × 900 screen whose
// visible frame leaves a 25-point bar at the top.
class ShelfFixture {
public:
    // Shared by the controller and the fake window, so one advance drives the timers of both.
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{762811620});
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeEventMonitors> monitors = std::make_shared<FakeEventMonitors>();
    std::shared_ptr<FakeSystemLog> log = std::make_shared<FakeSystemLog>();
    std::shared_ptr<FakeGuide> guide = std::make_shared<FakeGuide>();
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<BoardController> board;
    FakeShelfWindow* window = nullptr;  // owned by the controller once made
    // Like window, points to the newest object made, so creating a second controller's item moves
    // it on.
    FakeStatusItem* statusItem = nullptr;
    int windowsMade = 0;
    bool hasTray = true;

    ShelfFixture() {
        Screens::Screen screen{Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875)};
        screens->all = {screen};
        screens->main = screen;
    }

    // The callbacks capture this, so the fixture must outlive the controllers made from these
    // services. board is read when the callback runs, so it may be assigned after the controller
    // exists.
    ShelfController::Services services() {
        ShelfController::Services services;
        services.loop = loop;
        services.log = log;
        services.guide = guide;
        services.accessibility = accessibility;
        services.currentBoard = [this] { return board; };
        services.screens = screens;
        services.monitors = monitors;
        services.makeWindow = [this](ShelfController&) {
            ++windowsMade;
            auto made = std::make_unique<FakeShelfWindow>(loop);
            window = made.get();
            return made;
        };
        // The return type is spelled out because nullptr and a unique_ptr to the fake would not
        // deduce to one type.
        services.makeStatusItem = [this](std::function<void()> clicked) -> std::unique_ptr<StatusItem> {
            if (!hasTray) return nullptr;
            auto made = std::make_unique<FakeStatusItem>();
            made->clicked = std::move(clicked);
            statusItem = made.get();
            return made;
        };
        return services;
    }

    std::shared_ptr<ShelfController> makeShelf() { return ShelfController::make(services()); }

    void movePointer(Point point) {
        screens->pointerAt = point;
        monitors->fire(EventMonitors::Scope::global, EventMonitors::Events::moves);
    }
    // The handler receives no position, so the pointer must be placed before the event fires;
    // otherwise the press would be judged by the old position.
    void pressOutside(Point point) {
        screens->pointerAt = point;
        monitors->fire(EventMonitors::Scope::global, EventMonitors::Events::presses);
    }
};

}  // namespace tesselwick::testing
