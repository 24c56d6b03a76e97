#include "Canvas/GridLayer.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "Layers/LayerPainting.h"
#include "Layers/PaintTarget.h"

namespace tesselwick {

namespace {

// `top` painted over the opaque `under` as Qt blends it, to the last bit.
QColor paintedOver(const QColor& top, const QColor& under) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    QPainter painter(&pixel);
    painter.fillRect(QRect(0, 0, 1, 1), top);
    painter.end();
    return pixel.pixelColor(0, 0);
}

// The colour that, painted over `tint` already on the canvas, shows what the
// dot colour under the tint would: (1 − t)·dot + d·tint, premultiplied, alpha d.
QColor tintedDot(const QColor& dot, const QColor& tint) {
    double d = dot.alphaF(), t = tint.alphaF();
    if (!(d > 0)) return dot;
    auto mix = [&](double dc, double tc) { return std::clamp(((1 - t) * dc * d + d * tc * t) / d, 0.0, 1.0); };
    return QColor::fromRgbF(mix(dot.redF(), tint.redF()), mix(dot.greenF(), tint.greenF()),
                            mix(dot.blueF(), tint.blueF()), d);
}

// Device pixels a dot spanning [from, to] may touch, antialiasing included: [first, end).
std::pair<int, int> touched(double from, double to) {
    return {static_cast<int>(std::floor(from)) - 1, static_cast<int>(std::ceil(to)) + 1};
}

}  // namespace

GridLayer::GridLayer() { setNeedsDisplayOnBoundsChange(true); }

std::optional<double> GridLayer::step(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return std::nullopt;
    double step = kBaseStep;
    // Bounded: each doubling or halving moves the spacing by a factor 2, and a
    // finite positive zoom needs fewer than 2100 of them.
    for (int i = 0; zoom * step < 16; ++i) {
        if (i > 2100) return std::nullopt;
        step *= 2;
        if (!std::isfinite(step) || !std::isfinite(zoom * step)) return std::nullopt;
    }
    for (int i = 0; zoom * step > 40; ++i) {
        if (i > 2100 || step == 0) return std::nullopt;
        step /= 2;
    }
    if (!(step > 0)) return std::nullopt;
    return step;
}

std::optional<GridLayer::Dots> GridLayer::dots() const {
    double zoom = camera.zoom;
    auto found = step(zoom);
    if (!found || !camera.origin.isFinite()) return std::nullopt;
    double spacing = zoom * *found;
    double ox = std::fmod(camera.origin.x, *found);
    double oy = std::fmod(camera.origin.y, *found);
    double width = bounds().width();
    double height = bounds().height();
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    Dots dots;
    for (double x = -spacing - ox * zoom; x < spacing + width; x += spacing) dots.xs.push_back(x);
    for (double y = -spacing - oy * zoom; y < spacing + height; y += spacing) dots.ys.push_back(y);
    return dots;
}

void GridLayer::draw(PaintTarget& target) {
    const QTransform toDevice = target.state().transform();
    bool canvas = paintsCanvas && canvasColor.alpha() == 255;
    // Asked even when unused, so groups take their backgrounds back.
    std::vector<Tint> tints = tintsBelow ? tintsBelow(toDevice) : std::vector<Tint>();
    if (!canvas) tints.clear();
    std::optional<Dots> found = dots();
    Dots none;
    const Dots& shown = found ? *found : none;
    std::vector<TintPlan> plans = plan(tints, shown, toDevice);
    if (canvas) {
        QRegion plainCanvas(toDevice.mapRect(QRectF(0, 0, bounds().width(), bounds().height())).toAlignedRect());
        for (const TintPlan& p : plans) plainCanvas -= p.opaque;
        for (const QRect& r : plainCanvas) target.fill(r, canvasColor);
    }
    for (const TintPlan& p : plans)
        for (const QRect& r : p.opaque) target.fill(r, p.insideColor);
    drawDots(target, shown, plans);
    for (const TintPlan& p : plans) paintOutsideInside(target.painter(), p);
}

std::vector<GridLayer::TintPlan> GridLayer::plan(const std::vector<Tint>& tints, const Dots& dots,
                                                 const QTransform& toDevice) const {
    std::vector<TintPlan> plans;
    if (tints.empty()) return plans;
    const double half = kDotSide / 2;
    std::vector<std::pair<int, int>> columns, rows;
    for (double x : dots.xs) {
        QRectF r = toDevice.mapRect(QRectF(x - half, 0, kDotSide, kDotSide));
        columns.push_back(touched(r.left(), r.right()));
    }
    for (double y : dots.ys) {
        QRectF r = toDevice.mapRect(QRectF(0, y - half, kDotSide, kDotSide));
        rows.push_back(touched(r.top(), r.bottom()));
    }
    QRect visible = toDevice.mapRect(QRectF(0, 0, bounds().width(), bounds().height())).toAlignedRect();
    for (const Tint& tint : tints) {
        QColor color = tint.shape.backgroundColor.toQColor();
        const Rect& b = tint.shape.bounds;
        QRectF area = tint.toDevice.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height));
        double scale = std::max(std::fabs(tint.toDevice.m11()), std::fabs(tint.toDevice.m22()));
        // Rows that meet a rounded corner (a continuous curve reaches past its radius) stay out.
        double corner = std::max(0.0, tint.shape.cornerRadius) * scale * 1.6 + 2;
        int left = std::max(static_cast<int>(std::ceil(area.left())), visible.left() - 8);
        int end = std::min(static_cast<int>(std::floor(area.right())), visible.right() + 9);
        int top = std::max(static_cast<int>(std::ceil(area.top() + corner)), visible.top() - 8);
        int bottom = std::min(static_cast<int>(std::floor(area.bottom() - corner)), visible.bottom() + 9);
        TintPlan p{&tint, QRect(), QRegion(), color, color};
        if (end > left && bottom > top && color.alpha() < 255) {
            p.inside = QRect(left, top, end - left, bottom - top);
            p.opaque = QRegion(p.inside);
            // A dot the edge cuts keeps the canvas under it and is tinted with the edge.
            auto cut = [](std::pair<int, int> span, int first, int last) {
                return span.first < last && span.second > first && (span.first < first || span.second > last);
            };
            for (auto column : columns)
                for (auto row : rows)
                    if ((cut(column, left, end) && row.first < bottom && row.second > top) ||
                        (cut(row, top, bottom) && column.first < end && column.second > left))
                        p.opaque -=
                            QRect(column.first, row.first, column.second - column.first, row.second - row.first);
            p.insideColor = paintedOver(color, canvasColor);
            p.dotColor = tintedDot(dotColor.toQColor(), color);
        }
        plans.push_back(p);
    }
    return plans;
}

void GridLayer::drawDots(PaintTarget& target, const Dots& dots, const std::vector<TintPlan>& plans) const {
    const QColor plain = dotColor.toQColor();
    const double half = kDotSide / 2;
    const QTransform toDevice = target.state().transform();
    // Which inside, if any, holds each column and each row whole.
    auto holder = [&](double at, bool horizontal) {
        QRectF r = toDevice.mapRect(QRectF(horizontal ? at - half : 0, horizontal ? 0 : at - half, kDotSide, kDotSide));
        auto [a, b] = horizontal ? touched(r.left(), r.right()) : touched(r.top(), r.bottom());
        std::vector<bool> held(plans.size());
        for (size_t i = 0; i < plans.size(); ++i) {
            const QRect& in = plans[i].inside;
            held[i] = !in.isEmpty() && (horizontal ? a >= in.left() && b <= in.left() + in.width()
                                                   : a >= in.top() && b <= in.top() + in.height());
        }
        return held;
    };
    std::vector<std::vector<bool>> columnHeld, rowHeld;
    for (double x : dots.xs) columnHeld.push_back(holder(x, true));
    for (double y : dots.ys) rowHeld.push_back(holder(y, false));
    auto colorAt = [&](size_t column, size_t row) {
        for (size_t i = 0; i < plans.size(); ++i)
            if (columnHeld[column][i] && rowHeld[row][i]) return plans[i].dotColor;
        return plain;
    };
    if (drawDotRows(target, dots, rowHeld, colorAt)) return;
    QPainter& painter = target.painter();
    for (size_t i = 0; i < dots.xs.size(); ++i)
        for (size_t j = 0; j < dots.ys.size(); ++j)
            painter.fillRect(QRectF(dots.xs[i] - half, dots.ys[j] - half, kDotSide, kDotSide), colorAt(i, j));
}

// Rows of dots that fall alike on the device pixels (the same sub-pixel offset
// and the same colours) are one strip image, drawn once and copied to each:
// the dots blend over what is below exactly as each drawn alone would.
bool GridLayer::drawDotRows(PaintTarget& target, const Dots& dots, const std::vector<std::vector<bool>>& rowHeld,
                            const std::function<QColor(size_t, size_t)>& colorAt) const {
    const QPainter& painter = target.state();
    const QTransform toDevice = painter.transform();
    if (dots.xs.empty() || dots.ys.empty() || toDevice.type() > QTransform::TxScale) return false;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1) return false;
    const double half = kDotSide / 2;
    QRectF first = toDevice.mapRect(QRectF(dots.xs.front() - half, 0, kDotSide, kDotSide));
    QRectF last = toDevice.mapRect(QRectF(dots.xs.back() - half, 0, kDotSide, kDotSide));
    auto [left, right] = touched(std::min(first.left(), last.left()), std::max(first.right(), last.right()));
    struct Strip {
        int top;           // the strip's first device row, for the row it was drawn from
        double phase;      // that row's offset below it, in 1/1024 device pixels
        size_t row;        // the row it was drawn from
        QImage image;
    };
    std::vector<Strip> strips;
    std::vector<std::pair<size_t, int>> placed;  // strip and device top of each row
    for (size_t j = 0; j < dots.ys.size(); ++j) {
        QRectF r = toDevice.mapRect(QRectF(0, dots.ys[j] - half, kDotSide, kDotSide));
        auto [top, bottom] = touched(r.top(), r.bottom());
        if (bottom - top > 64 || right - left > 16384) return false;
        double phase = std::round((r.top() - top) * 1024);
        auto same = std::find_if(strips.begin(), strips.end(), [&](const Strip& s) {
            return s.phase == phase && rowHeld[s.row] == rowHeld[j];
        });
        if (same == strips.end()) {
            // Rows each of their own gain nothing: draw the dots one by one.
            if (strips.size() > 4 && strips.size() * 3 > dots.ys.size()) return false;
            strips.push_back({top, phase, j, QImage()});
            same = strips.end() - 1;
        }
        placed.emplace_back(static_cast<size_t>(same - strips.begin()), top);
    }
    for (Strip& s : strips) {
        QRectF r = toDevice.mapRect(QRectF(0, dots.ys[s.row] - half, kDotSide, kDotSide));
        s.image = QImage(right - left, touched(r.top(), r.bottom()).second - s.top, QImage::Format_ARGB32_Premultiplied);
        if (s.image.isNull()) return false;
        s.image.fill(Qt::transparent);
        QPainter strip(&s.image);
        strip.setRenderHints(painter.renderHints());
        strip.setTransform(toDevice * QTransform::fromTranslate(-left, -s.top));
        for (size_t i = 0; i < dots.xs.size(); ++i)
            strip.fillRect(QRectF(dots.xs[i] - half, dots.ys[s.row] - half, kDotSide, kDotSide), colorAt(i, s.row));
    }
    for (auto [index, top] : placed) target.blend(QPoint(left, top), strips[index].image);
    return true;
}

// The tint over everything but its opaque inside, blended as the layer would paint it.
void GridLayer::paintOutsideInside(QPainter& painter, const TintPlan& plan) {
    const Tint& tint = *plan.tint;
    painter.save();
    painter.setTransform(QTransform());
    if (plan.inside.isEmpty()) {
        LayerPainting::paintBackground(painter, tint.shape, tint.toDevice, tint.toDevice);
        painter.restore();
        return;
    }
    const Rect& b = tint.shape.bounds;
    QRect reach = tint.toDevice.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height))
                      .toAlignedRect()
                      .adjusted(-2, -2, 2, 2);
    QRegion rest = QRegion(reach) - plan.opaque;
    if (painter.hasClipping()) rest &= painter.clipBoundingRect().toAlignedRect();
    if (!rest.isEmpty() && !paintInPieces(painter, tint, rest)) {
        // One pass, clipped: the outline's coverage is the layer's own wherever it shows.
        painter.setClipRegion(rest, Qt::IntersectClip);
        LayerPainting::paintBackground(painter, tint.shape, tint.toDevice, tint.toDevice);
    }
    painter.restore();
}

namespace {

// Qt hands any blend of 96 spans or more to its thread pool and waits, which
// costs far more than the blend: large fills go in bands below that.
constexpr int kBandRows = 64;

// The tint's rounded background over `piece` alone, drawn into an image of its
// size and copied: the same blend as drawing it in place, without rasterizing
// the whole outline against the frame.
void blitShape(QPainter& painter, const GridLayer::Tint& tint, const QRect& piece) {
    for (int y = piece.top(); y <= piece.bottom(); y += 16) {
        QRect band(piece.left(), y, piece.width(), std::min(16, piece.bottom() + 1 - y));
        QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return;
        image.fill(Qt::transparent);
        QPainter p(&image);
        QTransform toImage = tint.toDevice * QTransform::fromTranslate(-band.left(), -band.top());
        LayerPainting::paintBackground(p, tint.shape, toImage, toImage);
        p.end();
        painter.drawImage(band.topLeft(), image);
    }
}

// A straight edge's line of pixels all take the coverage of its first: one drawn, the rest copies.
void blitEdge(QPainter& painter, const GridLayer::Tint& tint, const QRect& line) {
    QImage sample(1, 1, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    QPainter p(&sample);
    QTransform toImage = tint.toDevice * QTransform::fromTranslate(-line.left(), -line.top());
    LayerPainting::paintBackground(p, tint.shape, toImage, toImage);
    p.end();
    QImage copies(line.size(), QImage::Format_ARGB32_Premultiplied);
    if (copies.isNull()) return;
    copies.fill(reinterpret_cast<const QRgb*>(sample.constScanLine(0))[0]);
    painter.drawImage(line.topLeft(), copies);
}

}  // namespace

// The rounded background over `rest` in parts: pixels it wholly covers are
// plain fills; its corners are drawn apart; its straight edges, one pixel
// wide, copy one pixel's coverage. Exactly what one clipped fill of the
// outline gives, for a plain blend under a scale.
bool GridLayer::paintInPieces(QPainter& painter, const Tint& tint, const QRegion& rest) {
    const QTransform& t = tint.toDevice;
    if (t.type() > QTransform::TxScale || !(t.m11() > 0 && t.m22() > 0) ||
        !LayerPainting::showsRounded(tint.shape, t) ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1)
        return false;
    const Rect& b = tint.shape.bounds;
    QRectF a = t.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height));
    // As far as a rounded corner reaches along each edge (a continuous curve goes past its radius).
    double e = std::max(0.0, tint.shape.cornerRadius) * std::max(t.m11(), t.m22()) * 1.6 + 2;
    auto down = [](double v) { return static_cast<int>(std::floor(v)); };
    auto up = [](double v) { return static_cast<int>(std::ceil(v)); };
    if (!(std::fabs(a.left()) < 1e9 && std::fabs(a.right()) < 1e9 && std::fabs(a.top()) < 1e9 &&
          std::fabs(a.bottom()) < 1e9))
        return false;
    int l0 = down(a.left()), l1 = up(a.left()), r0 = down(a.right()), r1 = up(a.right());
    int t0 = down(a.top()), t1 = up(a.top()), b0 = down(a.bottom()), b1 = up(a.bottom());
    int ex0 = up(a.left() + e), ex1 = down(a.right() - e), ey0 = up(a.top() + e), ey1 = down(a.bottom() - e);
    if (ex1 <= ex0 || ey1 <= ey0) return false;
    QRegion corners = QRegion(QRect(l0, t0, ex0 - l0, ey0 - t0)) + QRect(ex1, t0, r1 - ex1, ey0 - t0) +
                      QRect(l0, ey1, ex0 - l0, b1 - ey1) + QRect(ex1, ey1, r1 - ex1, b1 - ey1);
    QRegion covered = QRegion(QRect(l1, t1, r0 - l1, b0 - t1)) - corners;
    QRegion edges = (QRegion(QRect(l0, t0, l1 - l0, b1 - t0)) + QRect(r0, t0, r1 - r0, b1 - t0) +
                     QRect(l0, t0, r1 - l0, t1 - t0) + QRect(l0, b0, r1 - l0, b1 - b0)) -
                    corners;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QColor color = tint.shape.backgroundColor.toQColor();
    for (const QRect& r : rest & covered)
        for (int y = r.top(); y <= r.bottom(); y += kBandRows)
            painter.fillRect(QRect(r.left(), y, r.width(), std::min(kBandRows, r.bottom() + 1 - y)), color);
    for (const QRect& r : rest & corners) blitShape(painter, tint, r);
    for (const QRect& r : rest & edges) {
        if (r.width() == 1 || r.height() == 1)
            blitEdge(painter, tint, r);
        else
            blitShape(painter, tint, r);
    }
    return true;
}

LayerAnimationRef GridLayer::action(std::string_view) const { return nullptr; }

}  // namespace tesselwick
