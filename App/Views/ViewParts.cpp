#include "Views/ViewParts.h"

#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>

#include "System/SymbolIcons.h"
#include "Views/InkFollower.h"
#include "Views/SymbolLabel.h"
#include "Views/ViewStyle.h"

namespace tesselwick::ViewParts {

namespace {

// The text broken into lines of at most `width` pixels, at word boundaries
// where it can, anywhere in a word longer than a line.
QStringList wrapped(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

QLabel* plainLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* symbolLabel(QWidget* parent, const char* symbol, const QColor& ink, int side) {
    return new SymbolLabel(parent, SymbolIcons::icon(symbol, ink), side);
}

QLabel* symbolLabel(QWidget* parent, const char* symbol, SymbolIcons::Ink ink, int side) {
    return new SymbolLabel(parent, SymbolIcons::icon(symbol, ink), side);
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
    InkFollower::follow(button, QPalette::Button, ViewStyle::accent);
    InkFollower::follow(button, QPalette::ButtonText,
                        [](const QPalette& palette) { return palette.color(QPalette::HighlightedText); });
}

void limitLines(QLabel* label, int lines) {
    label->setWordWrap(lines > 1);
    // Lines past the limit are cut off below the last whole one.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void fitText(QLabel* label, const QString& text, int width, int lines) {
    width = std::max(width, 1);
    const QFontMetrics metrics = label->fontMetrics();
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measured free of the size an earlier fit fixed: a narrow moment must not
    // leave its tall wrapped height on a text that now fits one line.
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->setWordWrap(false);
    label->setText(text);
    if (label->sizeHint().width() <= width && (lines == 0 || text.count(QChar('\n')) < lines)) {
        label->setFixedSize(label->sizeHint());
        return;
    }
    QStringList shown;
    for (const QString& paragraph : text.split(QChar('\n'))) shown << wrapped(paragraph, label->font(), width);
    if (lines > 0 && shown.size() > lines) {
        const QString rest = QStringList(shown.mid(lines - 1)).join(QChar(' '));
        shown = shown.mid(0, lines - 1);
        shown << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    // The lines are broken here; the label's own wrapping only keeps its height honest.
    label->setWordWrap(lines != 1);
    label->setText(shown.join(QChar('\n')));
    const int height = label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
    label->setFixedSize(width, height);
}

}  // namespace tesselwick::ViewParts
