#include "Views/ViewParts.h"

#include <QPainter>
#include <QPalette>

#include "System/SymbolIcons.h"
#include "Views/ViewStyle.h"

namespace tesselwick::ViewParts {

QLabel* plainLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* symbolLabel(QWidget* parent, const char* symbol, const QColor& ink, int side) {
    auto* label = new QLabel(parent);
    const QPixmap pixmap = SymbolIcons::icon(symbol, ink).pixmap(QSize(side, side), 2.0);
    if (!pixmap.isNull()) label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

QPushButton* button(QWidget* parent, const QString& title) {
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QPushButton* barButton(QWidget* parent, const QString& title) {
    QPushButton* made = button(parent, title);
    // A focused button that hides would hand the focus on to the next widget, the search field.
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

void makeProminent(QPushButton* button) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, ViewStyle::accent(palette));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
    button->setPalette(palette);
}

void limitLines(QLabel* label, int lines) {
    label->setWordWrap(lines > 1);
    // Lines past the limit are cut off below the last whole one.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

}  // namespace tesselwick::ViewParts
