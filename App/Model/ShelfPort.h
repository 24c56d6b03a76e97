#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Published.h"

namespace tesselwick {

// The Shelf as boards and the application see it; the Shelf installs the real one.
class ShelfPort {
public:
    virtual ~ShelfPort() = default;
    // Pins files to the Shelf, in the order given.
    virtual void pin(const std::vector<std::string>& paths) = 0;
    // A tesselwick: URL the system or a second start handed over. Until
    // the Shelf exists there is nothing to do with one.
    virtual void handle(const std::string& url) { (void)url; }

    virtual bool isVisible() const { return false; }
    virtual bool isPeeking() const { return false; }
    virtual int pinnedCount() const { return 0; }
    virtual void toggle() {}
    virtual void show(bool peek) { (void)peek; }

    // Called after visibility, peeking or the pins change.
    [[nodiscard]] Observation observeChanges(std::function<void()> observer) {
        return changes_.observe([observer = std::move(observer)](const int&) { observer(); });
    }

protected:
    void notifyChanged() { changes_.set(changes_.get() + 1); }

private:
    Published<int> changes_{0};
};

// What the app passes until the Shelf exists: never visible, no pins.
class NoShelf final : public ShelfPort {
public:
    void pin(const std::vector<std::string>&) override {}
};

}  // namespace tesselwick
