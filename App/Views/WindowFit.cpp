/*
 * Rebuilds a window's outer frame from its normal inside and its borders, picks a screen for it,
 * and fits that frame to the screen. The borders are added before fitting and taken off
 * afterwards, so choosing, shrinking and moving work on the frame and the result is again an
 * inside. Size is cut to the screen first, then each axis is placed on its own.
 */
#include "Views/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace tesselwick::WindowFit {

namespace {

struct Borders {
    double left = 0, top = 0, right = 0, bottom = 0;
};

Borders bordersOf(const Kept& kept) {
    const Rect& frame = kept.frame;
    const Rect& inside = kept.inside;
    return {std::max(0.0, inside.minX() - frame.minX()), std::max(0.0, inside.minY() - frame.minY()),
            std::max(0.0, frame.maxX() - inside.maxX()), std::max(0.0, frame.maxY() - inside.maxY())};
}

double overlap(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

const Rect& screenHolding(const Rect& frame, const std::vector<Rect>& screens) {
    const Rect* best = &screens.front();
    double most = 0;
    for (const Rect& screen : screens) {
        if (const double area = overlap(frame, screen); area > most) {
            most = area;
            best = &screen;
        }
    }
    return *best;
}

// One axis: a span of `length` from `start` into [low, low + room).
double fitAxis(double start, double length, double low, double room, bool centred) {
    // Rounded down to stay on whole pixels: 401 long in a room of 1920 starts at low + 759.
    if (centred) return low + std::floor((room - length) / 2);
    // The length must not exceed the room, or the clamp's bounds would cross. With low 0, room
    // 1920 and length 400, a start of 1800 becomes 1520.
    return std::clamp(start, low, low + room - length);
}

}  // namespace

Placement place(const Kept& kept, const std::vector<Rect>& screens) {
    if (screens.empty()) return {kept.normal, kept.maximized};
    const Borders borders = bordersOf(kept);
    const Rect normal = kept.normal.standardized();
    const Rect frame(normal.minX() - borders.left, normal.minY() - borders.top,
                     normal.width() + borders.left + borders.right, normal.height() + borders.top + borders.bottom);
    // A maximized frame is the screen it was maximized on.
    const Rect screen = screenHolding(kept.maximized ? kept.frame : frame, screens).standardized();
    // A maximized window's normal frame may lie off the screen its maximized frame chose; it is
    // centred there too.
    const bool centred = overlap(frame, screen) == 0;
    const double width = std::min(frame.width(), screen.width());
    const double height = std::min(frame.height(), screen.height());
    const double x = fitAxis(frame.minX(), width, screen.minX(), screen.width(), centred);
    const double y = fitAxis(frame.minY(), height, screen.minY(), screen.height(), centred);
    // One pixel each way remains even when the borders alone fill the screen.
    const Rect inside(x + borders.left, y + borders.top, std::max(1.0, width - borders.left - borders.right),
                      std::max(1.0, height - borders.top - borders.bottom));
    return {inside, kept.maximized};
}

}  // namespace tesselwick::WindowFit
