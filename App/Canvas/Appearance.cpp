/*
 * Reduces a Qt palette to a dark or light match and the few colours the canvas uses. With no
 * palette at hand, it builds the light look from the Fusion style.
 */
#include "Canvas/Appearance.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

namespace tesselwick {

Appearance Appearance::of(const QPalette& palette) {
    Appearance appearance;
    appearance.bestMatch = palette.color(QPalette::Window).lightnessF() < 0.5 ? Match::dark : Match::light;
    appearance.label = palette.color(QPalette::WindowText);
    appearance.secondaryLabel = palette.color(QPalette::PlaceholderText);
    appearance.accent = palette.color(QPalette::Highlight);
    appearance.white = QColor(255, 255, 255);
    return appearance;
}

Appearance Appearance::light() {
    // The created style belongs to the caller; should none come back, a palette computed from a
    // light grey button colour serves.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return of(fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239)));
}

}  // namespace tesselwick
