/*
 * Paints one line of text, cut to the current width at each paint, so a resize needs no stored
 * result.
 */
#include "Views/ElidedLabel.h"

#include <QPainter>

#include "Views/DataText.h"

namespace tesselwick {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), mode_(mode) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    // Line breaks in names become spaces.
    text_ = DataText::singleLine(text.toStdString());
    // Assistive tools get the whole text, even when the drawn one is cut.
    setAccessibleName(text_);
    // The size hint depends on the text, so the layout has to ask again.
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, mode_, width()); }

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
}

// A minimum width of 0 lets a layout make the label narrower than its text.
QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_.value_or(palette().color(QPalette::WindowText)));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}

}  // namespace tesselwick
