/*
 * Fits region titles to a width and lays out the header that holds them. fitTitle chooses a font
 * size and line count and caches the result; titleFitter hands that cached lookup to the
 * GroupHeaderLayout functions, so the rectangles computed for an item and the layers placed on
 * screen rest on the same fits. layoutRegionHeader takes the resulting layout, places and scales
 * the header, then positions chevron, title, count and subtitle inside it. It works from the
 * strings, bounds and zoom the layer already has, so it must run again when one of them changes.
 */
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Canvas/ItemLayer.h"

namespace tesselwick {

namespace {

// Semibold title metrics per whole size, made once each.
const QFontMetricsF& titleMetrics(double size) {
    static std::array<std::unique_ptr<QFontMetricsF>, 18> bySize;
    // A size that is not finite becomes 9 before the cast, which would be undefined for it. The
    // clamp keeps the index within the 18 slots; slot 0 stays empty.
    const int whole = static_cast<int>(std::clamp(std::round(std::isfinite(size) ? size : 9), 1.0, 17.0));
    auto& metrics = bySize[static_cast<size_t>(whole)];
    if (!metrics) metrics = std::make_unique<QFontMetricsF>(ItemLayer::systemFont(whole, QFont::DemiBold));
    return *metrics;
}

ItemLayer::WrappedSize wrappedTitle(const QString& text, double size, double boxWidth) {
    QTextLayout layout(text, ItemLayer::systemFont(size, QFont::DemiBold));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    ItemLayer::WrappedSize wrapped;
    layout.beginLayout();
    // Each line needs its width set before the next is created, as that decides where the
    // following one starts. createLine gives an invalid line once the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(boxWidth, 0.0));
        wrapped.height += line.height();
        wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
    }
    layout.endLayout();
    return wrapped;
}

}  // namespace

LRUCache<ItemLayer::TitleFitBox>& ItemLayer::titleFits() {
    static LRUCache<TitleFitBox> cache(2000);
    return cache;
}

ItemLayer::TitleMeasure ItemLayer::systemTitleMeasure() {
    return {[](const QString& text, double size) { return titleMetrics(size).horizontalAdvance(text); }, wrappedTitle};
}

TitleFit ItemLayer::fitTitle(std::string_view title, double width) {
    // Widths that fitKey turns into the same whole number share one entry, whose fit was computed
    // for the first of them.
    const std::string key = fitKey(width, title);
    if (const TitleFitBox* hit = titleFits().find(key)) return hit->fit;
    static const TitleMeasure measure = systemTitleMeasure();
    const TitleFit fit = fitTitle(title, width, measure);
    titleFits().insert(key, {fit});
    return fit;
}

// Tries whole sizes from 17 down to 9 and returns the first that fits. At each size one line is
// tried first; two lines are considered from 15 down, and just for titles with a space.
TitleFit ItemLayer::fitTitle(std::string_view title, double width, const TitleMeasure& measure) {
    if (!std::isfinite(width)) width = 0;
    const QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    // Rounds up and adds 4 units of slack: a measured 81.2 becomes 86, so the title needs a width
    // of 86.
    auto measured = [&](const QString& s, double size) { return std::ceil(measure.width(s, size)) + 4; };
    const bool hasSpace = text.contains(QLatin1Char(' '));
    for (int size = 17; size >= 9; --size) {
        const double w = measured(text, size);
        if (w <= width) return {static_cast<double>(size), 1, w};
        if (size > 15 || !hasSpace) continue;
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A word wider than the box cannot be wrapped into it, so this size is given up before the
        // costlier layout.
        if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return measured(word, size) > width; }))
            continue;
        const WrappedSize wrapped = measure.wrapped(text, size, width - 4);
        // Accepts a height of about two lines. At size 15 a line counts as ceil(19.5) = 20, so a
        // height up to 41 passes and 42 moves on to size 14.
        if (std::ceil(wrapped.height) <= 2 * std::ceil(size * 1.3) + 1)
            return {static_cast<double>(size), 2, std::min(std::ceil(wrapped.width) + 4, width)};
    }
    // Nothing fitted, so the smallest size is used on two lines, in a box at least 40 wide even
    // for a width of zero or less.
    return {9, 2, std::max(width, 40.0)};
}

GroupHeaderLayout::TitleFitter ItemLayer::titleFitter() {
    return [](std::string_view title, double width) { return fitTitle(title, width); };
}

HeaderLayout ItemLayer::openHeaderLayout(std::string_view title, double width, double zoom, const TitleSpace& space) {
    return GroupHeaderLayout::openHeaderLayout(title, width, zoom, space, titleFitter());
}

HeaderLayout ItemLayer::ballHeaderLayout(std::string_view title, Size size, double zoom, const TitleSpace& space) {
    return GroupHeaderLayout::ballHeaderLayout(title, size, zoom, space, titleFitter());
}

Rect ItemLayer::headerRowRect(const CanvasItem& item, double zoom, const TitleSpace& space) {
    return GroupHeaderLayout::headerRowRect(item, zoom, space, titleFitter());
}

Rect ItemLayer::headerRect(const CanvasItem& item, double zoom, const TitleSpace& space) {
    return GroupHeaderLayout::headerRect(item, zoom, space, titleFitter());
}

std::optional<Rect> ItemLayer::chevronRect(const CanvasItem& item, double zoom, const TitleSpace& space) {
    return GroupHeaderLayout::chevronRect(item, zoom, space, titleFitter());
}

void ItemLayer::applyTitle(const TitleFit& fit, double x, double width) {
    // The font setters are skipped while the size stays the same. That is sound because buildGroup
    // already gave the body the same family and weight 600.
    if (body->fontSize() != fit.size) {
        body->setFontFamily(systemFont(fit.size, QFont::DemiBold).family().toStdString());
        body->setFontWeight(600);
        body->setFontSize(fit.size);
    }
    body->setWrapped(fit.lines > 1);
    body->setFrame({x, fit.topInset(), width, fit.blockHeight()});
}

void ItemLayer::layoutRegionHeader() {
    const std::string& text = body->string();
    const HeaderLayout layout = isCollapsedRegion ? ballHeaderLayout(text, bounds().size, zoom, titleSpace)
                                                  : openHeaderLayout(text, bounds().width(), zoom, titleSpace);
    header->setBounds({0, 0, layout.width, GroupHeaderLayout::kHeaderHeight});
    header->setPosition(layout.origin);
    // The parts below are placed in unscaled header units. The anchor point {0, 0} from buildGroup
    // makes the scale grow from the origin, so the header's corner stays put.
    header->setTransform(Transform3D::scale(layout.scale, layout.scale));
    const TitleFit& fit = layout.fit;
    if (isCollapsedRegion) {
        const double titleWidth = fitTitle(text, layout.width - 34).width;
        // Centres chevron and title together, 34 being the title's offset past the chevron. With a
        // layout width of 200 and a title of 100, v = 33: the title runs from 67 to 167, leaving
        // 33 on the right.
        const double v = std::max((layout.width - 34 - titleWidth) / 2, 0.0);
        chevron->setFrame({v + 15, 15, 10, 10});
        applyTitle(fit, v + 34, std::max(fit.width, 40.0));
        count->setHidden(false);
        count->setAlignmentMode(TextLayer::AlignmentMode::center);
        // Reads the body's frame, so applyTitle has to run first.
        count->setFrame({0, std::max(body->frame().maxY(), 34.0), layout.width, 18});
        subtitle->setHidden(true);
    } else {
        count->setAlignmentMode(TextLayer::AlignmentMode::right);
        chevron->setFrame({15, 15, 10, 10});
        // 130 is the title's offset of 34 plus the 96 kept for the count. At a layout width of 300
        // the title has 170 units and ends at 204, just where the count starts.
        applyTitle(fit, 34, std::max({fit.width, layout.width - 130, 40.0}));
        body->setTruncationMode(TextLayer::TruncationMode::end);
        count->setHidden(fit.lines > 1 || fit.width > layout.width - 130 || layout.isAbove);
        count->setFrame({layout.width - 96, 13, 80, 18});
        subtitle->setFrame({34, 36, std::max(layout.width - 50, 40.0), 18});
        subtitle->setHidden(layout.isAbove || subtitle->string().empty());
    }
    // The header's own scale counts here as well, which is why applyZoom leaves regions out of its
    // general text scaling.
    const double scale = textScale(layout.scale * backing * zoom);
    setScaleIfChanged(*body, scale);
    setScaleIfChanged(*count, scale);
    if (!isCollapsedRegion) setScaleIfChanged(*subtitle, scale);
}

}  // namespace tesselwick
