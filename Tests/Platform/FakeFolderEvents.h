#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/FolderEvents.h"

namespace tesselwick::testing {

// Folder events the test sends by hand. The factory keeps every instance it
// made, so a test can reach the current one and see which were stopped.
class FakeFolderEvents final : public FolderEvents {
public:
    struct Shared {
        std::vector<std::string> roots;
        Handler handler;
        Warning warning;
        bool stopped = false;
    };

    explicit FakeFolderEvents(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    ~FakeFolderEvents() override { stop(); }
    void stop() override { shared_->stopped = true; }

private:
    std::shared_ptr<Shared> shared_;
};

class FakeFolderEventsFactory {
public:
    std::vector<std::shared_ptr<FakeFolderEvents::Shared>> made;

    FolderEventsFactory factory() {
        return [this](const std::vector<std::string>& roots, std::shared_ptr<MainLoop>, FolderEvents::Handler handler,
                      FolderEvents::Warning warning) -> std::unique_ptr<FolderEvents> {
            auto shared = std::make_shared<FakeFolderEvents::Shared>(
                FakeFolderEvents::Shared{roots, std::move(handler), std::move(warning), false});
            made.push_back(shared);
            return std::make_unique<FakeFolderEvents>(shared);
        };
    }
    // Sends paths through the newest instance, as if its events arrived now;
    // nothing once it was stopped.
    void send(const std::vector<std::string>& paths) {
        if (made.empty() || made.back()->stopped) return;
        made.back()->handler(paths);
    }
    std::size_t running() const {
        std::size_t count = 0;
        for (const auto& shared : made) count += !shared->stopped;
        return count;
    }
};

}  // namespace tesselwick::testing
