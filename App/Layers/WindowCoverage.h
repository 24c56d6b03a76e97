#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

namespace tesselwick {

// Whether other windows cover a window entirely. X11 sends no expose event
// for that, so the server's visibility notices are asked for on the window:
// on each new native window, and again when it is shown or exposed (Qt asks
// for its own events anew on a change of flags, dropping these). A show or an
// expose counts as uncovered, so that a notice missed cannot keep the window
// covered. Elsewhere, and under a compositor (which never reports a window
// covered), the window counts as uncovered.
class WindowCoverage : private QObject {
public:
    // `changed` runs with the new state each time it turns.
    WindowCoverage(QWindow& window, std::function<void(bool covered)> changed);
    ~WindowCoverage() override;
    WindowCoverage(const WindowCoverage&) = delete;
    WindowCoverage& operator=(const WindowCoverage&) = delete;

    bool isCovered() const { return covered_; }
    QWindow* window() const { return window_; }

private:
    class Watcher;
    friend class Watcher;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks for the notices on the window's native window, when it has one.
    void watchNativeWindow();
    void noteVisibility(bool covered);

    QPointer<QWindow> window_;
    std::function<void(bool)> changed_;
    bool covered_ = false;
};

}  // namespace tesselwick
