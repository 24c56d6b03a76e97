#pragma once

#include <vector>

#include "Foundation/Rect.h"

namespace tesselwick {

// Where a window kept at an earlier start goes on the screens there are now,
// in whole screen pixels.
namespace WindowFit {

struct Kept {
    Rect frame;   // the whole window as it was shown, title bar and borders too
    Rect inside;  // the window without its frame, at the same time
    Rect normal;  // the inside it had, or has again, when not maximized
    bool maximized = false;
};

struct Placement {
    Rect normal;
    bool maximized = false;
};

// The frame goes whole onto the screen holding most of it (ties and no
// overlap: the first, the primary one), moved the least, and shrunk to the
// screen when larger; a frame off that screen is centred on it. The borders
// are those the frame had. `screens` are their available areas, the primary
// first; with none the kept place stays.
Placement place(const Kept& kept, const std::vector<Rect>& screens);

}  // namespace WindowFit

}  // namespace tesselwick
