#pragma once

#include <array>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/GroupHeaderLayout.h"

namespace tesselwick {

// How much empty board lies around a group's title, from its neighbours: above
// and to the right of an open group, below and beside a collapsed one. Scans
// reach at most 5000 points outward.
namespace GroupTitleSpace {

inline constexpr double kScanLimit = 5000;

// The room now; unlimited without a document.
TitleSpace measure(const BoardDocument* document, const CanvasItem& group, double zoom);

// The room with what it rests on: the two rectangles scanned and the
// neighbours that set each value. Only a change to one of those neighbours,
// an item that lands in a scanned rectangle, the group or its parent can
// change the room.
struct Measurement {
    TitleSpace space;
    std::array<Rect, 2> scans;
    std::vector<UUID> limiters;
};
Measurement measureWithSources(const BoardDocument* document, const CanvasItem& group, double zoom);

// 260 × the preferred header scale at the zoom: how far a scaled title reaches.
double reach(double zoom);

}  // namespace GroupTitleSpace

}  // namespace tesselwick
