#pragma once

#include <variant>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// The pointer gesture in progress on the canvas: one struct per case.
namespace Drag {

// The view follows the pointer; `last` is the previous view point.
struct Panning {
    Point last;
};
// Items pressed and perhaps dragged; `began` once the live move started.
struct Moving {
    IDSet ids;
    Point startWorld;
    Point lastWorld;
    bool began = false;
};
struct Marquee {
    Point start;
    IDSet base;  // stays selected
};
struct Lasso {
    std::vector<Point> points;
    IDSet base;
};
struct CreatingRegion {
    Point start;
};
struct Connecting {
    UUID from;
    Point current;
};
// A group's bottom-right corner follows the pointer.
struct Resizing {
    UUID id;
    Rect startFrame;
    Point startWorld;
};
// A grid group's side edge; `anchorRight` when the left edge moves.
struct ResizingColumns {
    UUID id;
    bool anchorRight = false;
    Rect startFrame;
    Point startWorld;
};
// The action wheel is open for these items.
struct Wheel {
    IDSet ids;
};
struct None {};

}  // namespace Drag

using DragState = std::variant<Drag::Panning, Drag::Moving, Drag::Marquee, Drag::Lasso, Drag::CreatingRegion,
                               Drag::Connecting, Drag::Resizing, Drag::ResizingColumns, Drag::Wheel, Drag::None>;

}  // namespace tesselwick
