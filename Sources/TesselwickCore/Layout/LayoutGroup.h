#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One group of cards to lay out as a region.
struct LayoutGroup {
    std::string title;
    std::vector<UUID> members;  // in display order
    // Wished-for position in an abstract plane; only its place relative to the
    // other groups' anchors matters.
    std::optional<Point> anchor;

    friend bool operator==(const LayoutGroup&, const LayoutGroup&) = default;
};

}  // namespace tesselwick
