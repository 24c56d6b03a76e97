#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/CanvasColor.h"
#include "Foundation/Point.h"
#include "Foundation/Rect.h"
#include "Foundation/Size.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// A computed layout: where each card goes, at what size, and the regions that
// hold them.
struct LayoutResult {
    struct Region {
        std::string title;
        Rect frame;
        CanvasColor color = CanvasColor::blue;
        std::vector<UUID> members;
        std::optional<std::string> subtitle;

        friend bool operator==(const Region&, const Region&) = default;
    };

    std::unordered_map<UUID, Point> origins;  // top-left corner of each card
    std::vector<Region> regions;              // one per laid-out group, in group order
    std::unordered_map<UUID, Size> sizes;

    // The union of the region frames; none without regions.
    std::optional<Rect> bounds() const;

    friend bool operator==(const LayoutResult&, const LayoutResult&) = default;
};

}  // namespace tesselwick
