#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "Canvas/CanvasItem.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// Free board room around a group's title, in board points: above an open group
// (or below a collapsed one), and to its right (or on its narrower side).
struct TitleSpace {
    double vertical = std::numeric_limits<double>::max();
    double sideways = std::numeric_limits<double>::max();
    friend bool operator==(const TitleSpace&, const TitleSpace&) = default;
};

// A group title fitted to a width: font size, one or two lines, and its width
// in header units.
struct TitleFit {
    double size = 17;
    int lines = 1;
    double width = 0;
    double blockHeight() const;
    // The title's top inside the 40-unit header.
    double topInset() const;
    friend bool operator==(const TitleFit&, const TitleFit&) = default;
};

// Where a group's header goes: scaled by `scale`, its top-left corner at
// `origin` relative to the group's frame origin, `width` header units wide.
struct HeaderLayout {
    double scale = 1;
    Point origin;
    double width = 0;
    TitleFit fit;
    bool isAbove = false;
    friend bool operator==(const HeaderLayout&, const HeaderLayout&) = default;
};

// The header of a group laid out in its own 40-unit-tall space and scaled up
// when the board is zoomed out, as far as the free room allows. Pure functions
// over a title fitter, so the canvas, hit tests and tests choose how titles
// are measured.
namespace GroupHeaderLayout {

inline constexpr double kHeaderHeight = 40;
// A title with no text hit-tests as this.
inline constexpr std::string_view kUntitled = "Untitled";

using TitleFitter = std::function<TitleFit(std::string_view title, double width)>;

struct ScaleLimits {
    double preferred;  // s₀: the scale that keeps the title at 0.8 of its size on screen
    double margin;     // g: 5 screen points in board points
    double gap;        // f: 2 screen points in board points
};
ScaleLimits scaleLimits(double zoom);
// min(max(0.8 ÷ zoom, 1), 12); 12 when far out (zoom ≤ 0.01 or not a number).
double preferredScale(double zoom);

// Starting from `start`, fits at the width each scale allows and lowers the
// scale to what the fit's height allows; at most five fits.
struct Refined {
    double scale;
    TitleFit fit;
};
Refined refine(double start, const std::function<TitleFit(double scale)>& fitAt,
               const std::function<double(const TitleFit&)>& allowedScale);

HeaderLayout openHeaderLayout(std::string_view title, double width, double zoom, const TitleSpace& space,
                              const TitleFitter& fitter);
HeaderLayout ballHeaderLayout(std::string_view title, Size size, double zoom, const TitleSpace& space,
                              const TitleFitter& fitter);

// The layout a group item gets: its title (or "Untitled"), ball or open.
HeaderLayout layoutFor(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter);
// The whole header in board points.
Rect headerRowRect(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter);
// The header from just above the title when it sits above the frame.
Rect headerRect(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter);
// The chevron's hit area; none for a row, which shows no chevron.
std::optional<Rect> chevronRect(const CanvasItem& item, double zoom, const TitleSpace& space,
                                const TitleFitter& fitter);

}  // namespace GroupHeaderLayout

}  // namespace tesselwick
