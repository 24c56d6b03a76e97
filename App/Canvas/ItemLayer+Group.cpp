/*
 * Builds, binds and restyles the layers that draw a region, either as an open box with a header
 * or, when collapsed, as a ball with a glow. buildGroup runs from the constructor; bindRegion then
 * copies an item's state into the layer, and the selection and zoom steps work from what that
 * binding stored. They read isCollapsedRegion, glowColor and the header strings, so a binding has
 * to come first. The final place of the header parts is left to layoutRegionHeader, which the zoom
 * step calls.
 */
#include <algorithm>

#include "Canvas/ItemLayer.h"

namespace tesselwick {

namespace {

std::string countText(int count) { return count == 1 ? "1 item" : std::to_string(count) + " items"; }

}  // namespace

void ItemLayer::buildGroup() {
    setCornerRadius(18);
    setBorderWidth(1.5);
    header->setAnchorPoint({0, 0});
    chevron->setPath(LayerPath());
    configureText(*body, 17, 600);
    body->setTruncationMode(TextLayer::TruncationMode::end);
    configureText(*count, 12, 400);
    count->setAlignmentMode(TextLayer::AlignmentMode::right);
    configureText(*subtitle, 12, 400);
    subtitle->setTruncationMode(TextLayer::TruncationMode::end);
    for (const Layer::Ref& part : {Layer::Ref(chevron), Layer::Ref(body), Layer::Ref(count), Layer::Ref(subtitle)})
        header->addSublayer(part);
    glow->setType(GradientLayer::Type::radial);
    glow->setStartPoint({0.5, 0.5});
    glow->setEndPoint({1, 1});
    for (const Layer::Ref& part : {Layer::Ref(glow), Layer::Ref(ball), header}) addSublayer(part);
}

void ItemLayer::bindRegion(const CanvasItem& item, const Palette& p, int itemCount, bool editing) {
    isCollapsedRegion = item.isCollapsed;
    isRow = item.role == RegionRole::row;
    const CanvasColor c = item.color.value_or(CanvasColor::blue);
    // The fill is kept in regionTint even while the grid paints it, so setTintedByGrid(false) can
    // bring it back without a new binding.
    regionTint = isCollapsedRegion || isRow ? LayerColor::clear() : layerColor(canvasQColor(c, p.isDark ? 0.13 : 0.1));
    setBackgroundColor(tintedByGrid ? LayerColor::clear() : regionTint);
    glow->setHidden(!isCollapsedRegion);
    ball->setHidden(!isCollapsedRegion);
    glowColor = c;
    if (isCollapsedRegion) {
        const double w = bounds().width(), h = bounds().height();
        // A group too small for a ball gets none rather than a negative one.
        const double d = std::max(std::min(h - 56, w) - 8, 0.0);
        // Bounds of 200 by 256 give d = min(200, 200) - 8 = 192, a ball at x = 4, y = 4, and 60
        // units left below it for the header.
        const Rect ballFrame{w / 2 - d / 2, 4, d, d};
        ball->setFrame(ballFrame);
        // The negative inset grows the glow past the ball by 12% of the diameter on each side, so
        // d = 100 gives a glow 124 wide.
        glow->setFrame(ballFrame.insetBy(-0.12 * d, -0.12 * d));
    }
    const bool untitledRow = isRow && (!item.text || item.text->empty());
    body->setString(untitledRow ? "Row" : item.text.value_or(std::string(GroupHeaderLayout::kUntitled)));
    body->setForegroundColor(layerColor(untitledRow ? p.secondaryText : p.text));
    chevron->setHidden(isRow);
    body->setHidden(editing);
    count->setString(countText(itemCount));
    count->setForegroundColor(layerColor(p.secondaryText));
    subtitle->setString(item.subtitle.value_or(""));
    subtitle->setForegroundColor(layerColor(p.secondaryText));
    subtitle->setHidden(!item.subtitle || isCollapsedRegion);
    chevron->setFillColor(layerColor(canvasQColor(c)));
    chevron->setPath(isCollapsedRegion ? LayerPath::triangle({0, 0}, {10, 5}, {0, 10})
                                       : LayerPath::triangle({0, 0}, {10, 0}, {5, 10}));
    chevron->setFrame({15, 15, 10, 10});
}

void ItemLayer::setTintedByGrid(bool tinted) {
    if (tinted == tintedByGrid) return;
    tintedByGrid = tinted;
    setBackgroundColor(tinted ? LayerColor::clear() : regionTint);
}

void ItemLayer::applyGroupSelection(const Palette& p) {
    if (isCollapsedRegion) {
        // A collapsed region shows selection by a stronger glow, so a border left from its open
        // state has to go.
        setBorderWidth(0);
        const double alpha = isSelected ? (p.isDark ? 0.7 : 0.6) : (p.isDark ? 0.42 : 0.32);
        const QColor c = canvasQColor(glowColor);
        glow->setColors({layerColor(canvasQColor(glowColor, alpha)), layerColor(c).withAlpha(0)});
        return;
    }
    setBorderColor(layerColor(p.selectionTint(tintColor)));
    // Dividing by the zoom keeps the border 3 points wide on screen: at zoom 0.5 it is 6 layer
    // units.
    setBorderWidth(isSelected ? 3 / zoom : 0);
}

void ItemLayer::applyGroupZoom() {
    layoutRegionHeader();
    if (!isCollapsedRegion) setBorderWidth(isSelected ? 3 / zoom : 0);
}

}  // namespace tesselwick
