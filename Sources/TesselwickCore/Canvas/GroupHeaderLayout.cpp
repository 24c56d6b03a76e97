/*
 * Computes where a group's title header sits and how far it is enlarged as the board zooms out.
 * The ball and open layouts both start from the preferred scale for the zoom and let refine lower
 * it towards what the free room allows. The rectangle functions redo that layout and turn header
 * units into board points, so they agree with a drawn header only when given the same zoom, space
 * and fitter.
 */
#include "Canvas/GroupHeaderLayout.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

double TitleFit::blockHeight() const { return std::ceil(size * 1.3) * lines; }

// Centred in the header and one unit lower, but at least 2: size 17 gives 9.5 on one line (block
// 23) and 2 on two (block 46).
double TitleFit::topInset() const { return std::max((GroupHeaderLayout::kHeaderHeight - blockHeight()) / 2 + 1, 2.0); }

namespace GroupHeaderLayout {

namespace {

// Far out, or a zoom that is no number: the largest header.
bool isFarOut(double zoom) { return !(zoom > 0.01); }

std::string_view titleOf(const CanvasItem& item) { return item.text ? std::string_view(*item.text) : kUntitled; }

}  // namespace

double preferredScale(double zoom) { return isFarOut(zoom) ? 12 : std::min(std::max(0.8 / zoom, 1.0), 12.0); }

ScaleLimits scaleLimits(double zoom) {
    // The margin and gap equal 5 / 0.01 and 2 / 0.01, so they stay bounded as the zoom nears zero.
    if (isFarOut(zoom)) return {12, 500, 200};
    return {preferredScale(zoom), 5 / zoom, 2 / zoom};
}

// A lower scale leaves more header units for the title, which may then need fewer lines, so each
// lowering calls for a new fit. The returned fit is the one made at the returned scale.
Refined refine(double start, const std::function<TitleFit(double)>& fitAt,
               const std::function<double(const TitleFit&)>& allowedScale) {
    double scale = start;
    TitleFit fit = fitAt(scale);
    for (int fits = 1; fits < 5; ++fits) {
        double allowed = allowedScale(fit);
        if (!(scale > allowed + 0.001)) break;
        scale = allowed;
        fit = fitAt(scale);
    }
    return {scale, fit};
}

HeaderLayout openHeaderLayout(std::string_view title, double width, double zoom, const TitleSpace& space,
                              const TitleFitter& fitter) {
    const ScaleLimits limits = scaleLimits(zoom);
    const double g = limits.margin, f = limits.gap, s0 = limits.preferred;
    const Refined inside = refine(
        s0, [&](double s) { return fitter(title, (width + 60) / s - 34); },
        [&](const TitleFit& fit) { return std::max((68 - g) / fit.blockHeight(), 1.0); });
    const double r = inside.scale;

    // Going above the frame is tried only when the room inside forced a smaller scale, and kept
    // only if it gains. At zoom 0.2 the preferred scale is 4, but a block of 23 inside allows (68
    // - 25) / 23, about 1.87.
    if (r < s0 - 0.001) {
        auto aboveWidth = [&](double e) {
            return std::max(width, std::min(width + space.sideways - f, std::max(width + 60, 260 * e)));
        };
        const Refined above = refine(
            s0, [&](double e) { return fitter(title, aboveWidth(e) / e - 34); },
            [&](const TitleFit& fit) { return std::max((space.vertical - 2 * f) / fit.blockHeight(), 1.0); });
        const double e = above.scale;
        if (e > r + 0.001) {
            const TitleFit& fit = above.fit;
            return {e, {0, -f - e * (fit.blockHeight() + fit.topInset())}, aboveWidth(e) / e, fit, true};
        }
    }
    const TitleFit& fit = inside.fit;
    const double p = fit.topInset();
    // Keeps the title's bottom within 68 points of the frame's top, and its top at least the
    // margin down where that allows. At scale 1.87 and zoom 0.2, y is about 7.2, which puts the
    // title from 25 to 68.
    const double y = std::min(68 - r * (fit.blockHeight() + p), std::max(std::min(68 - 40 * r, 0.0), g - r * p));
    return {r, {0, y}, width / r, fit, false};
}

HeaderLayout ballHeaderLayout(std::string_view title, Size size, double zoom, const TitleSpace& space,
                              const TitleFitter& fitter) {
    const ScaleLimits limits = scaleLimits(zoom);
    const double f = limits.gap;
    const double w = size.width, h = size.height;
    auto headerWidth = [&](double s) { return std::max(w, std::min(w + 2 * (space.sideways - f), 260 * s)) / s; };
    const Refined refined = refine(
        limits.preferred, [&](double s) { return fitter(title, headerWidth(s) - 34); },
        [&](const TitleFit& fit) {
            // The header starts 50 points above the ball's bottom, so those count as room. With
            // 100 points free below and a gap of 10, a one-line title allows 140 / 52, about 2.7.
            return std::max((space.vertical + 50 - f) / (std::max(fit.blockHeight() + fit.topInset(), 34.0) + 18), 1.0);
        });
    const double s = refined.scale;
    const double b = headerWidth(s);
    return {s, {(w - s * b) / 2, h - 50}, b, refined.fit, false};
}

HeaderLayout layoutFor(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter) {
    const std::string_view title = titleOf(item);
    if (item.isCollapsed) return ballHeaderLayout(title, item.frame.size, zoom, space, fitter);
    return openHeaderLayout(title, item.frame.size.width, zoom, space, fitter);
}

namespace {

Rect rowRect(const CanvasItem& item, const HeaderLayout& layout) {
    return {item.frame.minX() + layout.origin.x, item.frame.minY() + layout.origin.y, layout.scale * layout.width,
            layout.scale * kHeaderHeight};
}

Rect headerRect(const CanvasItem& item, double zoom, const HeaderLayout& layout) {
    Rect r = rowRect(item, layout);
    if (layout.isAbove) {
        // Cuts the empty strip over the title down to 2 screen points; the bottom edge stays put
        // because the height shrinks by the same amount.
        const double drop = std::max(layout.scale * layout.fit.topInset() - 2 / std::max(zoom, 0.01), 0.0);
        r.origin.y += drop;
        r.size.height -= drop;
    }
    return r;
}

}  // namespace

Rect headerRowRect(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter) {
    return rowRect(item, layoutFor(item, zoom, space, fitter));
}

Rect headerRect(const CanvasItem& item, double zoom, const TitleSpace& space, const TitleFitter& fitter) {
    return headerRect(item, zoom, layoutFor(item, zoom, space, fitter));
}

std::optional<Rect> chevronRect(const CanvasItem& item, double zoom, const TitleSpace& space,
                                const TitleFitter& fitter) {
    if (item.role == RegionRole::row) return std::nullopt;
    const HeaderLayout layout = layoutFor(item, zoom, space, fitter);
    const Rect r = headerRect(item, zoom, layout);
    double x = r.minX();
    if (item.isCollapsed) {
        // Centres the 34 units and the title as one: in a header of 260, a title of 100 starts the
        // chevron 63 units in.
        const double titleWidth = fitter(titleOf(item), layout.width - 34).width;
        x += layout.scale * std::max((layout.width - 34 - titleWidth) / 2, 0.0);
    }
    return Rect{x, r.minY(), layout.scale * 36, r.height()};
}

}  // namespace GroupHeaderLayout

}  // namespace tesselwick
