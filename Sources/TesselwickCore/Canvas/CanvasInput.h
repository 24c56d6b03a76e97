#pragma once

#include <optional>
#include <vector>

#include "Canvas/Camera.h"
#include "Canvas/CanvasItem.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// The canvas's input rules that need no widget: the arithmetic of pointer,
// scroll and pinch gestures and of the text editor's geometry. Distances
// named "screen" are view points; everything else is in board units.
namespace CanvasInput {

inline constexpr double kMoveThreshold = 3;         // screen points before a pressed item moves
inline constexpr double kResizeHandle = 14;         // screen points around a group's corner
inline constexpr Size kSmallestGroup{200, 120};
inline constexpr double kSmallestDrawnRegion = 30;  // screen points, both sides must exceed it
inline constexpr double kColumnEdgeTolerance = 7;   // screen points
inline constexpr double kColumnEdgeInside = 24;     // board units at most, inside the frame
inline constexpr double kColumnEdgeZoom = 0.08;     // no column edges at or below this zoom
inline constexpr double kFullToggle = 0.8;          // magnification of a whole open or close
inline constexpr double kKeepToggle = 0.35;         // progress a toggle must exceed to be kept
inline constexpr double kSmartMagnifyBelow = 0.9;
inline constexpr double kLabelWrapWidth = 520;

// The camera with the board point under `anchor` (a view point) kept in
// place, zoomed by `factor` within the zoom range; none for a factor or a
// point that is not finite, or a factor that is not positive.
std::optional<Camera> zoomedAbout(const Camera& camera, Point anchor, double factor);

// A scroll step as the canvas reads it: deltas in points (precise) or notches.
struct ScrollDelta {
    double dx = 0;
    double dy = 0;
    bool precise = false;
};
// From a wheel event: `pixel` when the device sent one, else a touchpad's
// angle in eighths of a degree (one point per degree), else notches of 120.
ScrollDelta scrollDelta(Point pixel, Point angle, bool touchpad);
// The zoom factor of a scroll that zooms: e^(dy × 0.01) precise, e^(dy × 0.1) not.
double scrollZoomFactor(double dy, bool precise);
// The camera after a scroll: precise deltas without Command pan, the rest
// zoom about `pointer`. None when the deltas are not finite.
std::optional<Camera> scrolled(const Camera& camera, const ScrollDelta& delta, bool command, Point pointer);

// A pinch toggle's progress after a magnification step, within 0…1.
double toggleProgress(double progress, double magnification, bool opening);
// What the first magnification of a pinch over a group does.
enum class PinchChoice { wait, toggle, zoom };
PinchChoice decidePinch(double magnification, bool opening);
// Whether a toggle ending at `progress` is kept.
bool keepsToggle(double progress, bool cancelled);

// The rectangle spanned by two points.
Rect spanned(Point a, Point b);
// Whether the pointer has gone beyond the move threshold from the press.
bool startsMove(Point pressWorld, Point world, double zoom);
// Whether the point is on the resize handle at the frame's bottom-right corner.
bool onResizeHandle(const Rect& frame, Point world, double zoom);
// A resized group's size: the corner follows the pointer, not below the smallest.
Size resizedSize(const Rect& startFrame, Point startWorld, Point world);
// The width a column-edge drag tries.
double trialWidth(const Rect& startFrame, double startX, double x, bool anchorRight);
// Whether a drawn rectangle is big enough to become a region.
bool drawsRegion(const Rect& rect, double zoom);
// Of the candidates, what a marquee selects: every item that is not a region
// and every region lying wholly inside `rect`, added to `base`.
IDSet marqueeSelection(const std::vector<CanvasItem>& candidates, const Rect& rect, const IDSet& base);
// Whether `p` lies inside the closed polygon, by the non-zero winding rule.
bool insidePolygon(const std::vector<Point>& polygon, Point p);
// Of the candidates, what a lasso selects: items whose centre is inside, and
// regions whose top-left corner is inside too, added to `base`.
IDSet lassoSelection(const std::vector<CanvasItem>& candidates, const std::vector<Point>& points, const IDSet& base);
// The bounding box of the points; none without points.
std::optional<Rect> boundingBox(const std::vector<Point>& points);

// A column-edge hit on one grid group: true for the left edge (the right
// stays), false for the right; none when neither edge is near.
std::optional<bool> columnEdgeHit(const Rect& frame, Point world, double zoom);

// The rectangle smart magnify frames around an item: its frame grown by its
// own width on each side and its own height above and below.
Rect magnifyTarget(const Rect& frame);

// A new note or label centred on the point.
Rect newTextItemFrame(ItemKind kind, Point centre);

// Editor rectangles in board units.
Rect labelEditorRect(const Rect& frame);
Rect noteEditorRect(const Rect& frame);
// `headerRow` is the group's header row; `scale` its header scale.
Rect groupTitleEditorRect(const Rect& headerRow, double scale, double frameWidth);
// A label's size after editing, from its text's bounding size; clamped.
Size labelSize(Size textBounds);

// What ending an edit does with the typed text.
enum class TextOutcome { store, keepOld, remove };
TextOutcome textOutcome(ItemKind kind, bool trimmedEmpty, bool storedTextEmpty);

}  // namespace CanvasInput

}  // namespace tesselwick
