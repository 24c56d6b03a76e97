#pragma once

#include <QPointer>
#include <QWindow>
#include <functional>

namespace tesselwick {

// Whether other windows cover a window entirely. X11 sends no expose event
// for that, so the server's visibility notices are asked for on the window.
// Elsewhere, and under a compositor (which never reports a window covered),
// the window counts as uncovered.
class WindowCoverage {
public:
    // `changed` runs with the new state each time it turns.
    WindowCoverage(QWindow& window, std::function<void(bool covered)> changed);
    ~WindowCoverage();
    WindowCoverage(const WindowCoverage&) = delete;
    WindowCoverage& operator=(const WindowCoverage&) = delete;

    bool isCovered() const { return covered_; }
    QWindow* window() const { return window_; }

private:
    class Watcher;
    friend class Watcher;
    void noteVisibility(bool covered);

    QPointer<QWindow> window_;
    std::function<void(bool)> changed_;
    bool covered_ = false;
};

}  // namespace tesselwick
