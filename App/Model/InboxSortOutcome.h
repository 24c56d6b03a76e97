#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tesselwick {

// How one Inbox sort ended: the sentence it showed (its notice, or its
// preview's message), or the failure it ended in. Neither when it was stopped
// or never started.
struct InboxSortOutcome {
    std::optional<std::string> sentence;
    std::optional<std::string> failure;
    friend bool operator==(const InboxSortOutcome&, const InboxSortOutcome&) = default;
};

using InboxSortDone = std::function<void(InboxSortOutcome)>;

}  // namespace tesselwick
