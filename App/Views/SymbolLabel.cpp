/*
 * Draws an icon into a fixed square label and redraws it on palette changes.
 */
#include "Views/SymbolLabel.h"

#include <QEvent>

namespace tesselwick {

SymbolLabel::SymbolLabel(QWidget* parent, QIcon icon, int side) : QLabel(parent), icon_(std::move(icon)), side_(side) {
    draw();
    setFixedSize(side, side);
}

void SymbolLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) draw();
}

void SymbolLabel::draw() {
    // With side 16 this asks for 32 device pixels, shown at 16 logical ones.
    const QPixmap pixmap = icon_.pixmap(QSize(side_, side_), 2.0);
    if (!pixmap.isNull()) setPixmap(pixmap);
}

}  // namespace tesselwick
