#pragma once

#include <QColor>
#include <optional>

#include "Canvas/Appearance.h"
#include "Files/FileCategory.h"
#include "Foundation/CanvasColor.h"
#include "Layers/LayerColor.h"

namespace tesselwick {

// The canvas's colours for one appearance. Built once per appearance and never changed.
struct Palette {
    QColor canvas;
    QColor gridDot;
    QColor card;
    QColor cardBorder;
    QColor thumbBackground;
    QColor text;
    QColor secondaryText;
    QColor accent;
    QColor connector;
    bool isDark = false;

    explicit Palette(const Appearance& appearance);

    // The translucent tint marking a kind of file.
    QColor category(FileCategory category) const;
    // The opaque colour marking a selected item of the colour (none: a soft blue).
    QColor selectionTint(std::optional<CanvasColor> color) const;
};

// A canvas colour as an opaque sRGB colour, or with the alpha given.
QColor canvasQColor(CanvasColor color, double alpha = 1);
// Qt's colour as a layer's sRGB colour.
LayerColor layerColor(const QColor& color);

}  // namespace tesselwick
