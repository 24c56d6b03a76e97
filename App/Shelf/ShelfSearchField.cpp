/*
 * Builds the search bar as one horizontal layout and keeps its look in step with the pin state and
 * the palette. Clicks on the buttons go straight to the controller, and the pin's new state comes
 * back through update(). paintSymbols() is the one place that sets inks and symbol sizes, so each
 * change of state or palette ends there. The query text lives in edit_ alone; nothing here reacts
 * to typing.
 */
#include "Shelf/ShelfSearchField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfTexts.h"
#include "Shelf/ShelfLook.h"
#include "System/SymbolIcons.h"

namespace tesselwick {

namespace {

// A symbol about as tall as the font's capitals, as a symbol set in a font is.
int symbolSide(const QWidget& widget, double size, QFont::Weight weight = QFont::Normal) {
    // A font height of 16 gives 12.8, rounded to 13.
    return qRound(QFontMetricsF(ShelfLook::font(widget, size, weight)).height() * 0.8);
}

QToolButton* borderlessButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Clicking a button leaves the keyboard focus, and so the caret in the query, where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    return button;
}

}  // namespace

ShelfSearchField::ShelfSearchField(ShelfController& shelf, QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->setSpacing(kSpacing);

    glass_ = new QLabel(this);
    glass_->setTextFormat(Qt::PlainText);
    layout->addWidget(glass_, 0, Qt::AlignVCenter);

    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(QString::fromUtf8(ShelfTexts::kSearchPlaceholder));
    edit_->setFont(ShelfLook::font(*this, kTextSize));
    edit_->setFocusPolicy(Qt::ClickFocus);
    // Files dropped on the field are pinned by the Shelf, not typed in.
    edit_->setAcceptDrops(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Transparent so that the rounded fill from paintEvent() shows through behind the text.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The only item with a stretch, so the query takes all the spare width.
    layout->addWidget(edit_, 1, Qt::AlignVCenter);

    pin_ = borderlessButton(this);
    layout->addWidget(pin_, 0, Qt::AlignVCenter);
    // The controller is captured by reference, so it must outlive the button's clicks. The click
    // does not touch the pin's look; that waits for a call to update().
    QObject::connect(pin_, &QToolButton::clicked, pin_, [&shelf] { shelf.togglePinnedOpen(); });

    close_ = borderlessButton(this);
    close_->setToolTip(QString::fromUtf8(ShelfTexts::kClose));
    layout->addWidget(close_, 0, Qt::AlignVCenter);
    QObject::connect(close_, &QToolButton::clicked, close_, [&shelf] { shelf.hide(); });

    // Comes after all four children are made, since it reaches each of them through
    // paintSymbols().
    update(shelf.isPinnedOpen());
    paintSymbols();
}

// This name hides QWidget::update() in the class, so a plain repaint has to be asked for as
// QWidget::update().
void ShelfSearchField::update(bool pinnedOpen) {
    pinnedOpen_ = pinnedOpen;
    pin_->setToolTip(QString::fromUtf8(pinnedOpen ? ShelfTexts::kTuckAway : ShelfTexts::kKeepOpen));
    paintSymbols();
}

// Symbols and typed text in the field's secondary ink, again whenever the palette changes.
void ShelfSearchField::paintSymbols() {
    const QColor ink = ShelfLook::secondary(palette());
    QPalette editPalette = edit_->palette();
    editPalette.setColor(QPalette::Text, ink);
    // Set on the edit alone, so the field itself gets no palette change from it and changeEvent()
    // does not loop.
    edit_->setPalette(editPalette);
    const int glassSide = symbolSide(*this, kSymbolSize, QFont::Medium);
    glass_->setPixmap(SymbolIcons::icon("magnifyingglass", ink).pixmap(QSize(glassSide, glassSide), devicePixelRatioF()));
    glass_->setFixedSize(glassSide, glassSide);
    const int buttonSide = symbolSide(*this, kTextSize);
    pin_->setIcon(SymbolIcons::icon(pinnedOpen_ ? "pin.fill" : "pin", ink));
    close_->setIcon(SymbolIcons::icon("xmark", ink));
    for (QToolButton* button : {pin_, close_}) {
        button->setIconSize(QSize(buttonSide, buttonSide));
        // Two pixels of room on each side of the symbol: a side of 13 makes a button of 17.
        button->setFixedSize(buttonSide + 4, buttonSide + 4);
    }
}

void ShelfSearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintSymbols();
}

void ShelfSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfLook::withAlpha(ShelfLook::primary(palette()), kFill));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

}  // namespace tesselwick
