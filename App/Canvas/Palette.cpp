/*
 * Derives the canvas colours from an appearance: fixed greys picked by light or dark, with the
 * text colours, the accent and the light card taken from the appearance itself. The remaining
 * functions turn canvas colours into Qt colours, and Qt colours into layer colours.
 */
#include "Canvas/Palette.h"

namespace tesselwick {

namespace {

// Both values run from 0 to 1; grey(1.0, 0.1) is white at a tenth of full opacity.
QColor grey(double white, double alpha = 1) { return QColor::fromRgbF(white, white, white, alpha); }

CanvasColor categoryColor(FileCategory category) {
    switch (category) {
    case FileCategory::folder: return CanvasColor::blue;
    case FileCategory::image: return CanvasColor::teal;
    case FileCategory::video: return CanvasColor::purple;
    case FileCategory::audio: return CanvasColor::pink;
    case FileCategory::pdf: return CanvasColor::red;
    case FileCategory::document: return CanvasColor::blue;
    case FileCategory::spreadsheet: return CanvasColor::green;
    case FileCategory::presentation: return CanvasColor::orange;
    case FileCategory::code: return CanvasColor::gray;
    case FileCategory::text: return CanvasColor::gray;
    case FileCategory::archive: return CanvasColor::yellow;
    case FileCategory::application: return CanvasColor::purple;
    case FileCategory::other: return CanvasColor::gray;
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new category is left out.
    return CanvasColor::gray;
}

}  // namespace

Palette::Palette(const Appearance& appearance) : isDark(appearance.bestMatch == Appearance::Match::dark) {
    canvas = isDark ? grey(0.11) : grey(0.965);
    gridDot = isDark ? grey(1.0, 0.1) : grey(0.0, 0.11);
    card = isDark ? grey(0.18) : appearance.white;
    cardBorder = isDark ? grey(1.0, 0.1) : grey(0.0, 0.1);
    thumbBackground = isDark ? grey(0.23) : grey(0.94);
    text = appearance.label;
    secondaryText = appearance.secondaryLabel;
    accent = appearance.accent;
    connector = isDark ? grey(0.75) : grey(0.35);
}

QColor Palette::category(FileCategory category) const {
    return canvasQColor(categoryColor(category), isDark ? 0.55 : 0.45);
}

QColor Palette::selectionTint(std::optional<CanvasColor> color) const {
    RGBColor base = color ? canvasColorRGB(*color) : RGBColor{0.42, 0.44, 0.95};
    const double f = isDark ? 0.28 : 0.38;
    // Moves a channel the fraction f of its way to 1, so it stays within 0 to 1. The default red
    // of 0.42 becomes 0.42 + 0.38 × 0.58 = 0.64 in light mode and 0.58 in dark.
    auto lighten = [f](double c) { return c + f * (1 - c); };
    return QColor::fromRgbF(lighten(base.red), lighten(base.green), lighten(base.blue), 1);
}

QColor canvasQColor(CanvasColor color, double alpha) {
    RGBColor rgb = canvasColorRGB(color);
    return QColor::fromRgbF(rgb.red, rgb.green, rgb.blue, alpha);
}

LayerColor layerColor(const QColor& color) {
    // Converted once, so that the four reads below share one RGB value even if the colour is held
    // as HSV or another model.
    QColor rgb = color.toRgb();
    return LayerColor::rgb(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

}  // namespace tesselwick
