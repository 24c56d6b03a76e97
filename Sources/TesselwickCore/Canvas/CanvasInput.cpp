/*
 * Turns pointer, scroll and pinch values into camera changes, selections, hit tests and item or
 * editor rectangles. The functions keep no state: callers pass in the current camera, frame or
 * progress and receive a new value, with an empty optional when there is nothing to apply or
 * report. For scrolling, scrollDelta first classifies the raw deltas, then scrolled either pans or
 * zooms through zoomedAbout. Hit and drag thresholds are compared in view points by bringing zoom
 * into the test, so they feel the same at any zoom.
 */
#include "Canvas/CanvasInput.h"

#include <algorithm>
#include <cmath>

#include "Canvas/ItemKindTraits.h"

namespace tesselwick::CanvasInput {

std::optional<Camera> zoomedAbout(const Camera& camera, Point anchor, double factor) {
    if (!std::isfinite(factor) || !(factor > 0) || !anchor.isFinite()) return std::nullopt;
    Camera next = camera;
    next.zoomBy(factor, anchor);
    // Finite input can still overflow the origin, and such a camera is dropped rather than
    // returned.
    if (!next.origin.isFinite()) return std::nullopt;
    return next;
}

ScrollDelta scrollDelta(Point pixel, Point angle, bool touchpad) {
    // A pixel delta on either axis wins over the angle. An angle of 120 becomes one coarse step
    // from a wheel but 15 precise units from a touchpad.
    if (pixel.x != 0 || pixel.y != 0) return {pixel.x, pixel.y, true};
    if (touchpad) return {angle.x / 8, angle.y / 8, true};
    return {angle.x / 120, angle.y / 120, false};
}

// The exponential makes equal and opposite scrolls cancel. One coarse step and ten precise units
// both give exp(0.1), about 1.105.
double scrollZoomFactor(double dy, bool precise) { return std::exp(dy * (precise ? 0.01 : 0.1)); }

std::optional<Camera> scrolled(const Camera& camera, const ScrollDelta& delta, bool command, Point pointer) {
    if (!std::isfinite(delta.dx) || !std::isfinite(delta.dy)) return std::nullopt;
    // Only precise scrolling without command pans; a coarse wheel zooms either way, and zooming
    // ignores dx.
    if (delta.precise && !command) {
        Camera next = camera;
        next.origin.x -= delta.dx / camera.zoom;
        next.origin.y -= delta.dy / camera.zoom;
        if (!next.origin.isFinite()) return std::nullopt;
        return next;
    }
    return zoomedAbout(camera, pointer, scrollZoomFactor(delta.dy, delta.precise));
}

double toggleProgress(double progress, double magnification, bool opening) {
    if (!std::isfinite(magnification)) return progress;
    // Closing flips the sign so that pinching in counts as progress; reversing the pinch lowers it
    // again.
    double step = (opening ? magnification : -magnification) / kFullToggle;
    return std::clamp(progress + step, 0.0, 1.0);
}

PinchChoice decidePinch(double magnification, bool opening) {
    // Zero has no direction yet, so the choice stays open.
    if (magnification == 0 || !std::isfinite(magnification)) return PinchChoice::wait;
    bool matches = opening ? magnification > 0 : magnification < 0;
    return matches ? PinchChoice::toggle : PinchChoice::zoom;
}

bool keepsToggle(double progress, bool cancelled) { return !cancelled && progress > kKeepToggle; }

// Orders the corners so a drag in any direction gives a non-negative size: (10, 10) to (4, 2)
// gives origin (4, 2) and size 6 by 8.
Rect spanned(Point a, Point b) {
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool startsMove(Point pressWorld, Point world, double zoom) {
    return zoom * std::hypot(world.x - pressWorld.x, world.y - pressWorld.y) > kMoveThreshold;
}

bool onResizeHandle(const Rect& frame, Point world, double zoom) {
    // The handle is a square centred on the maxX, maxY corner, so it also reaches outside the
    // frame.
    double reach = kResizeHandle / zoom;
    return std::abs(world.x - frame.maxX()) < reach && std::abs(world.y - frame.maxY()) < reach;
}

Size resizedSize(const Rect& startFrame, Point startWorld, Point world) {
    // Keeps the grab offset instead of snapping the edge to the pointer: width 100 pressed at 97
    // and dragged to 107 gives 110.
    return {std::max(world.x + startFrame.size.width - startWorld.x, kSmallestGroup.width),
            std::max(world.y + startFrame.size.height - startWorld.y, kSmallestGroup.height)};
}

// With the right edge anchored, moving right narrows the item. No minimum is applied here, so the
// result can be zero or negative.
double trialWidth(const Rect& startFrame, double startX, double x, bool anchorRight) {
    double d = x - startX;
    return anchorRight ? startFrame.size.width - d : startFrame.size.width + d;
}

bool drawsRegion(const Rect& rect, double zoom) {
    return rect.size.width * zoom > kSmallestDrawnRegion && rect.size.height * zoom > kSmallestDrawnRegion;
}

IDSet marqueeSelection(const std::vector<CanvasItem>& candidates, const Rect& rect, const IDSet& base) {
    IDSet selection = base;
    // Items that lie under others must be wholly enclosed. The rest are added without a geometry
    // test, so candidates must already be limited to those the rectangle hits.
    for (const CanvasItem& item : candidates)
        if (!traits(item.kind).liesUnderContents || rect.contains(item.frame)) selection.insert(item.id);
    return selection;
}

// Uses the nonzero winding rule, so areas a self-crossing loop covers twice in one direction still
// count as inside. The modulo closes the outline, and an empty polygon never reaches it.
bool insidePolygon(const std::vector<Point>& polygon, Point p) {
    int winding = 0;
    std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        Point a = polygon[i];
        Point b = polygon[(i + 1) % n];
        double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // Each edge includes its smaller-y end and excludes the other, so a vertex shared by two
        // edges is not counted twice. Horizontal edges never count.
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0) ++winding;
        } else if (b.y <= p.y && side < 0) {
            --winding;
        }
    }
    return winding != 0;
}

IDSet lassoSelection(const std::vector<CanvasItem>& candidates, const std::vector<Point>& points, const IDSet& base) {
    IDSet selection = base;
    for (const CanvasItem& item : candidates) {
        if (!insidePolygon(points, item.frame.center())) continue;
        // The extra corner test keeps a small loop around the middle of such an item from
        // selecting it.
        if (traits(item.kind).liesUnderContents && !insidePolygon(points, item.frame.origin)) continue;
        selection.insert(item.id);
    }
    return selection;
}

std::optional<Rect> boundingBox(const std::vector<Point>& points) {
    if (points.empty()) return std::nullopt;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (Point p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Returns true for the left edge, false for the right and empty for neither, so test for a value
// before reading the bool.
std::optional<bool> columnEdgeHit(const Rect& frame, Point world, double zoom) {
    if (!(zoom > kColumnEdgeZoom)) return std::nullopt;
    double t = kColumnEdgeTolerance / zoom;
    Rect widened(frame.minX() - t, frame.minY(), frame.size.width + 2 * t, frame.size.height);
    if (!widened.contains(world)) return std::nullopt;
    // Inside the frame the tolerance is capped, leaving more of a narrow column free for other
    // presses.
    double w = frame.contains(world) ? std::min(t, kColumnEdgeInside) : t;
    if (std::abs(world.x - frame.minX()) <= w) return true;
    if (std::abs(world.x - frame.maxX()) <= w) return false;
    return std::nullopt;
}

// Adds one frame size on every side: x 10 with width 20 becomes -10 to 50.
Rect magnifyTarget(const Rect& frame) {
    return Rect(frame.minX() - frame.size.width, frame.minY() - frame.size.height, frame.size.width * 3,
                frame.size.height * 3);
}

Rect newTextItemFrame(ItemKind kind, Point centre) {
    Size size = kind == ItemKind::note ? CanvasItem::noteSize : Size{260, 36};
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

Rect labelEditorRect(const Rect& frame) {
    return Rect(frame.origin, Size{std::max(frame.size.width, 260.0), std::max(frame.size.height, 36.0)});
}

Rect noteEditorRect(const Rect& frame) { return frame.insetBy(14, 12); }

Rect groupTitleEditorRect(const Rect& headerRow, double scale, double frameWidth) {
    // The 120 minimum does not scale, unlike the insets: a frame width of 400 at scale 2 gives
    // 140.
    return Rect(headerRow.minX() + 34 * scale, headerRow.minY() + 8 * scale,
                std::max(frameWidth - 130 * scale, 120.0), 26 * scale);
}

Size labelSize(Size textBounds) {
    auto side = [](double length, double pad) {
        // Non-finite lengths count as zero, and the cap applies before padding. A width of 41.2
        // becomes 42 + 8 = 50.
        double whole = std::isfinite(length) ? std::ceil(std::max(length, 0.0)) : 0;
        return std::min(whole, 1e7) + pad;
    };
    return {side(textBounds.width, 8), side(textBounds.height, 6)};
}

TextOutcome textOutcome(ItemKind kind, bool trimmedEmpty, bool storedTextEmpty) {
    if (!trimmedEmpty) return TextOutcome::store;
    switch (traits(kind).emptiedText) {
        case EmptiedText::keepOldText: return TextOutcome::keepOld;
        // Emptying an item that already had stored text saves the empty text; one that never had
        // any is removed.
        case EmptiedText::keepUnlessNew: return storedTextEmpty ? TextOutcome::remove : TextOutcome::store;
        case EmptiedText::remove: return TextOutcome::remove;
    }
    return TextOutcome::remove;
}

}  // namespace tesselwick::CanvasInput
