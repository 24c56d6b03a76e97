#include "Canvas/ScreenEdge.h"

namespace tesselwick::ScreenEdge {

namespace {

// The right edge itself lies outside a half-open rectangle, yet the pointer
// can rest exactly there on the rightmost screen.
bool holds(const Rect& screen, Point point) {
    return screen.contains(point) ||
           (point.x == screen.maxX() && point.y >= screen.minY() && point.y < screen.maxY());
}

}  // namespace

bool isAtRightEdge(Point point, const std::vector<Rect>& screens, double tolerance) {
    const Rect* found = nullptr;
    for (const Rect& screen : screens) {
        if (holds(screen, point)) {
            found = &screen;
            break;
        }
    }
    if (!found) return false;
    const Rect& screen = *found;
    if (point.x < screen.maxX() - tolerance) return false;
    double band = 0.1 * screen.height();
    if (!(point.y > screen.minY() + band && point.y < screen.maxY() - band)) return false;
    Point beyond{screen.maxX() + 4, point.y};
    for (const Rect& other : screens) {
        if (!(other == screen) && other.contains(beyond)) return false;
    }
    return true;
}

}  // namespace tesselwick::ScreenEdge
