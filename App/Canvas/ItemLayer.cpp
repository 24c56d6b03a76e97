/*
 * Constructs, selects, scales and resets the layer that draws one canvas item, branching on the
 * kind fixed at construction. The constructor takes implicit animation off the parts and builds
 * the sublayers its kind needs. applySelection sets colours and borders; applyZoom stores the
 * zoom, then adjusts text scales and borders, and it should come second because its border widths
 * depend on isSelected. prepareForReuse drops the item's identity, thumbnail and running
 * animations, so that the pool can hand the layer to another item of the same kind.
 */
#include "Canvas/ItemLayer.h"

#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

bool ItemLayer::allowsAnimation = false;

namespace {

}  // namespace

const LayerActionsRef& ItemLayer::partNoActions() {
    // Built on first use and then shared, so a new layer does not fill a table of its own.
    static const LayerActionsRef table = [] {
        LayerActions actions;
        for (const char* key : {"contents", "bounds", "bounds.size", "position", "anchorPoint", "zPosition",
                                "transform", "transform.scale", "hidden", "opacity", "backgroundColor", "borderWidth",
                                "borderColor", "cornerRadius", "shadowOpacity", "shadowRadius", "shadowOffset",
                                "shadowColor", "shadowPath", "path", "fillColor", "strokeColor", "lineWidth",
                                "foregroundColor", "startPoint", "endPoint"})
            actions.emplace(key, nullptr);
        return std::make_shared<const LayerActions>(std::move(actions));
    }();
    return table;
}

ItemLayer::ItemLayer(ItemKind kind) : kind(kind) {
    // The parts never animate on their own: only the item's own moves and resizes may.
    for (const Layer::Ref& part : {backdrop, thumb, namePill, Layer::Ref(title), Layer::Ref(detail),
                                   Layer::Ref(mediaShade), playBadge, playIcon, Layer::Ref(durationText), scrubTrack,
                                   scrubFill, Layer::Ref(body), header, Layer::Ref(chevron), Layer::Ref(subtitle),
                                   Layer::Ref(count)})
        part->setActions(partNoActions());
    ball->setActions(BallLayer::noActions());
    glow->setActions(BallLayer::noActions());
    LayerTransaction::begin();
    // Keeps the property changes made while building from animating. The begin above needs the
    // commit below, so no case may return early.
    LayerTransaction::setDisableActions(true);
    switch (kind) {
    case ItemKind::file: buildFileCard(); break;
    case ItemKind::region: buildGroup(); break;
    case ItemKind::note: buildNote(); break;
    case ItemKind::label: buildLabel(); break;
    case ItemKind::connector: break;  // drawn by the canvas
    }
    LayerTransaction::commit();
}

LayerAnimationRef ItemLayer::action(std::string_view key) const {
    // Other keys, such as border and background, get no animation even while allowsAnimation is
    // true.
    if (allowsAnimation && (key == "position" || key == "bounds")) return Layer::action(key);
    return nullptr;
}

QFont ItemLayer::systemFont(double size, QFont::Weight weight) {
    QFont font(QGuiApplication::font().family());
    const double safe = std::isfinite(size) ? std::clamp(size, 1.0, 4096.0) : 12;
    // A pixel size, unlike a point size, does not depend on the screen's DPI. Qt accepts just
    // sizes above 0, hence the lower bound; 12.5 becomes 13.
    font.setPixelSize(std::max(1, clampToInt(std::round(safe))));
    font.setWeight(weight);
    return font;
}

double ItemLayer::textScale(double product) {
    if (!std::isfinite(product)) return 1;
    // Quarter steps let small zoom changes keep the same scale, so setScaleIfChanged has nothing
    // to do: products of 2.2 and 2.24 both give 2.25. Rounding up keeps text from being rendered
    // too coarsely, up to the cap of 12.
    return std::clamp(std::ceil(product * 4) / 4, 1.0, 12.0);
}

void ItemLayer::setScaleIfChanged(TextLayer& layer, double scale) {
    if (layer.contentsScale() != scale) layer.setContentsScale(scale);
}

void ItemLayer::configureText(TextLayer& layer, double size, int weight) {
    layer.setFontFamily(QGuiApplication::font().family().toStdString());
    layer.setFontWeight(weight);
    layer.setFontSize(size);
    layer.setTruncationMode(TextLayer::TruncationMode::end);
    layer.setActions(partNoActions());
}

void ItemLayer::buildNote() {
    setCornerRadius(4);
    setShadowOpacity(0.18);
    setShadowRadius(6);
    setShadowOffset({0, 2});
    configureText(*body, 15, 400);
    body->setWrapped(true);
    body->setTruncationMode(TextLayer::TruncationMode::end);
    addSublayer(body);
}

void ItemLayer::buildLabel() {
    configureText(*body, 24, 600);
    body->setWrapped(true);
    addSublayer(body);
}

void ItemLayer::applySelection(const Palette& palette) {
    switch (kind) {
    case ItemKind::file: applyFileColors(palette, isMissing()); break;
    case ItemKind::region: applyGroupSelection(palette); break;
    case ItemKind::note:
    case ItemKind::label:
        setBorderColor(layerColor(palette.selectionTint(tintColor)));
        setBorderWidth(isSelected ? 2.5 / zoom : 0);
        break;
    case ItemKind::connector: break;
    }
}

// A rejected zoom leaves the previous one in force, and the styling below still runs with it.
void ItemLayer::applyZoom(double newZoom) {
    // A zoom that is no number or not above 0 would make every border and scale infinite.
    if (std::isfinite(newZoom) && newZoom > 0) zoom = newZoom;
    if (kind != ItemKind::region) {
        const double scale = textScale(zoom * backing);
        setScaleIfChanged(*title, scale);
        setScaleIfChanged(*detail, scale);
        setScaleIfChanged(*body, scale);
    }
    thumb->setContentsScale(backing);
    switch (kind) {
    case ItemKind::file:
        if (isMedia) {
            updateMediaOverlay();
            if (isVideo) layoutVideoChrome();
            // Keeps about 3 points on screen when zoomed out, but at least 2.5 layer units when
            // zoomed in: zoom 2 gives max(1.5, 2.5) = 2.5. Without a selection the border stays as
            // applySelection left it.
            if (isSelected) setBorderWidth(std::max(3 / zoom, 2.5));
        } else {
            // Below this zoom a 12-unit name would be under 4 points high on screen, so the texts
            // and their pill are hidden.
            const bool small = zoom < 0.3;
            title->setHidden(small);
            detail->setHidden(small);
            namePill->setHidden(small);
        }
        break;
    case ItemKind::region: applyGroupZoom(); break;
    case ItemKind::note:
    case ItemKind::label:
        if (isSelected) setBorderWidth(std::max(2.5 / zoom, 2.0));
        break;
    case ItemKind::connector: break;
    }
}

void ItemLayer::prepareForReuse() {
    itemID.reset();
    thumbnailKey.reset();
    showThumb(nullptr);
    thumbIsIcon = true;
    thumbAspect = 1;
    isSelected = false;
    isHovered = false;
    // Goes through the setter so that the background matches the flag again. The colour it
    // restores is the old binding's, until the next bindRegion replaces it.
    setTintedByGrid(false);
    boundFileID_.reset();
    // Recurses through the whole tree, since parts such as the chevron sit inside the header and
    // not directly under the item. A std::function is used because the lambda has to call itself.
    std::function<void(Layer&)> removeAll = [&](Layer& layer) {
        layer.removeAllAnimations();
        for (const auto& sublayer : layer.sublayers()) removeAll(*sublayer);
    };
    removeAll(*this);
}

std::string ItemLayer::dimensionsText(Size size) {
    const QLocale locale;
    // Drops fractions and writes digits in the user's locale: 1920.7 by 1080 reads 1,920×1,080 in
    // US English.
    auto whole = [&](double v) { return locale.toString(static_cast<qlonglong>(clampToInt64(std::trunc(v)))); };
    return (whole(size.width) + QString::fromUtf8("×") + whole(size.height)).toStdString();
}

}  // namespace tesselwick
