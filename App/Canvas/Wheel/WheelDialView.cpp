/*
 * Paints a ring of segments around a thumbnail and a caption and keeps track of the segment under
 * the pointer. reload() fills `items` from the provider and track() turns a dial point into an
 * index in `hovered`; both ask for a repaint, and paintEvent() draws from those two fields. Hit
 * testing uses `ring` from the header while drawing uses the constants below, so the centre 180
 * and the radii 66 and 164 have to match in both places.
 */
#include "Canvas/Wheel/WheelDialView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <utility>

#include "System/SymbolIcons.h"
#include "Canvas/Wheel/WheelFonts.h"

namespace tesselwick {
namespace {

constexpr double kCentre = 180;
constexpr double kInner = 66;
constexpr double kOuter = 164;
constexpr double kCorner = 7;
// Radians cut from each side of a segment. Neighbours stand 0.11 apart, about 7 units at the inner
// radius and 18 at the outer.
constexpr double kGap = 0.055;
constexpr int kEdgeSteps = 28;
constexpr double kLabelRadius = 115;
constexpr double kThumbnailSide = 54;
const QPointF kThumbnailCentre{180, 170};
const QRectF kCaptionRect{122, 202, 116, 28};

// The disc is always dark, whatever the window's palette.
QColor labelColor() { return QColor::fromRgbF(1, 1, 1, 0.85f); }
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }

// Widget y grows downwards, so angles run clockwise: polar(66, -π/2) is (180, 114), straight above
// the centre.
QPointF polar(double radius, double angle) {
    return {kCentre + radius * std::cos(angle), kCentre + radius * std::sin(angle)};
}

// Draws the symbol and fills its own pixels with the ink.
QImage tinted(const QImage& symbol, const QColor& ink) {
    QImage copy = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // SourceAtop keeps the symbol's alpha, so the ink lands only where the symbol has pixels. With
    // SourceOver the whole square would fill.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), ink);
    return copy;
}

}  // namespace

WheelDialView::WheelDialView(QImage thumbnail, std::string centerTitle, Provider provider, QWidget* parent)
    : QWidget(parent), thumbnail(std::move(thumbnail)), centerTitle(std::move(centerTitle)),
      provider(std::move(provider)) {
    resize(360, 360);
    setAttribute(Qt::WA_TranslucentBackground);
}

const QColor& WheelDialView::highlight() {
    static const QColor color = QColor::fromRgbF(0, 0.36f, 0.86f, 1);
    return color;
}

QPainterPath WheelDialView::segment(double from, double to) {
    // The corner length turned into an angle for each radius: 7 / 164 is about 0.043 and 7 / 66
    // about 0.106, so the corners look equally large on both edges. The span must exceed twice the
    // inner angle, about 0.21, or the inner edge would run backwards.
    const double outerCorner = kCorner / kOuter;
    const double innerCorner = kCorner / kInner;
    QPainterPath path;
    path.moveTo(polar(kInner + kCorner, from));
    path.lineTo(polar(kOuter - kCorner, from));
    // Both control points sit on the sharp corner, which bends the curve smoothly from the side
    // into the arc.
    path.cubicTo(polar(kOuter, from), polar(kOuter, from), polar(kOuter, from + outerCorner));
    // The arcs are made of short chords. With eight items a segment spans 0.675 radians, so an
    // outer chord covers about 0.021, or 3.5 units.
    const double outerStep = (to - from - 2 * outerCorner) / kEdgeSteps;
    for (int i = 1; i <= kEdgeSteps; ++i) path.lineTo(polar(kOuter, from + outerCorner + i * outerStep));
    path.cubicTo(polar(kOuter, to), polar(kOuter, to), polar(kOuter - kCorner, to));
    path.lineTo(polar(kInner + kCorner, to));
    path.cubicTo(polar(kInner, to), polar(kInner, to), polar(kInner, to - innerCorner));
    const double innerStep = (to - from - 2 * innerCorner) / kEdgeSteps;
    for (int i = 1; i <= kEdgeSteps; ++i) path.lineTo(polar(kInner, to - innerCorner - i * innerStep));
    path.cubicTo(polar(kInner, from), polar(kInner, from), polar(kInner + kCorner, from));
    path.closeSubpath();
    return path;
}

// A 1600 × 900 image has aspect 1.78 and gets 54 × 30.4 at (153, 154.8). A height of 0 keeps the
// full square and avoids the division.
QRectF WheelDialView::thumbnailRect(QSizeF imageSize) {
    QSizeF size(kThumbnailSide, kThumbnailSide);
    if (imageSize.height() != 0) {
        const double aspect = imageSize.width() / imageSize.height();
        if (aspect >= 1)
            size = {kThumbnailSide, kThumbnailSide / aspect};
        else
            size = {kThumbnailSide * aspect, kThumbnailSide};
    }
    return {kThumbnailCentre.x() - size.width() / 2, kThumbnailCentre.y() - size.height() / 2, size.width(),
            size.height()};
}

void WheelDialView::reload() {
    items = provider ? provider(alternate) : std::vector<WheelItem>{};
    // The fallback leaves `alternate` set, so the next reload() asks for the alternate list again.
    if (items.empty() && alternate && provider) items = provider(false);
    // The old index refers to the previous list; the highlight returns with the next track().
    hovered.reset();
    update();
}

bool WheelDialView::track(QPointF point) {
    std::optional<int> index = ring.index({point.x(), point.y()}, static_cast<int>(items.size()));
    // Moves within one segment end here without a repaint.
    if (index == hovered) return false;
    hovered = index;
    update();
    return true;
}

std::string WheelDialView::caption() const {
    // The range check matters because `items` and `hovered` are public and can change separately.
    if (!hasHoveredItem()) return centerTitle;
    const WheelItem& item = items[static_cast<std::size_t>(*hovered)];
    return item.detail ? item.title + " · " + *item.detail : item.title;
}

void WheelDialView::paintEvent(QPaintEvent*) {
    // Without items the thumbnail and the caption are left out too.
    if (items.empty()) return;
    const bool contrast = increaseContrast && increaseContrast();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) drawSegment(painter, i, contrast);
    if (!thumbnail.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(thumbnailRect(thumbnail.size()), thumbnail);
    }
    drawTitle(painter, caption(), kCaptionRect, 10, labelColor());
}

void WheelDialView::drawSegment(QPainter& painter, int index, bool contrast) const {
    const double step = 2 * std::numbers::pi / static_cast<double>(items.size());
    // Item 0 is centred at the top. With four items the step is π/2, so item 1 is centred at angle
    // 0, on the right, and its outline runs from about -0.73 to 0.73.
    const double centre = -std::numbers::pi / 2 + index * step;
    const bool isHovered = hovered == index;
    const QPainterPath outline = segment(centre - step / 2 + kGap, centre + step / 2 - kGap);
    if (isHovered) {
        painter.fillPath(outline, highlight());
        painter.strokePath(outline, QPen(white(0.55), 1.5));
    } else {
        painter.fillPath(outline, white(contrast ? 0.1 : 0.045));
        painter.strokePath(outline, QPen(white(contrast ? 0.85 : 0.3), contrast ? 1.5 : 0.75));
    }
    const QColor ink = isHovered ? QColor(Qt::white) : labelColor();
    const QPointF label = polar(kLabelRadius, centre);
    const WheelItem& item = items[static_cast<std::size_t>(index)];
    if (item.symbol) {
        // The ratio comes from the device being painted on, which may be an image instead of the
        // widget. At 1.5 the icon is fetched at 30 pixels and drawn into 20 × 20 logical units.
        const double scale = painter.device() ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
        QImage symbol = SymbolIcons::image(*item.symbol, static_cast<int>(std::ceil(20 * scale)));
        // A missing icon leaves its place empty; the title stays in the lower position.
        if (!symbol.isNull()) painter.drawImage(QRectF(label.x() - 10, label.y() - 23, 20, 20), tinted(symbol, ink));
        drawTitle(painter, item.title, QRectF(label.x() - 43, label.y() + 3, 86, 36), 9, ink);
    } else {
        drawTitle(painter, item.title, QRectF(label.x() - 43, label.y() - 9, 86, 36), 13, ink);
    }
}

void WheelDialView::drawTitle(QPainter& painter, const std::string& title, const QRectF& rect, double size,
                              const QColor& ink) const {
    const QFont font = WheelFonts::font(*this, size, QFont::DemiBold);
    // Elided with the very font that is drawn, as another would measure a different width.
    const QString text = WheelFonts::elided(font, QString::fromStdString(title), rect.width());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace tesselwick
