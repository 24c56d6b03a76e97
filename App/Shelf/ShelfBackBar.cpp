/*
 * Draws the whole bar by hand from rectangles computed on demand: chevron at the left, count at
 * the right, title in what remains between them. The paint code uses the same public rectangle
 * methods as callers do, so both agree after a resize or a new collection.
 */
#include "Shelf/ShelfBackBar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Shelf/ShelfLook.h"
#include "System/SymbolIcons.h"

namespace tesselwick {

ShelfBackBar::ShelfBackBar(QWidget* parent) : QAbstractButton(parent) {
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
}

void ShelfBackBar::setCollection(const QString& title, std::size_t count) {
    title_ = title;
    // The title is painted as a single line, so a line break becomes a space, in the accessible
    // name as well.
    title_.replace(QLatin1Char('\n'), QLatin1Char(' '));
    count_ = QString::number(static_cast<qulonglong>(count));
    setAccessibleName(title_);
    update();
}

QFont ShelfBackBar::titleFont() const { return ShelfLook::font(*this, kTitleSize, QFont::DemiBold); }

// The UI fonts here (DejaVu Sans) already give every digit one width.
QFont ShelfBackBar::countFont() const { return ShelfLook::font(*this, kCountSize); }

QSize ShelfBackBar::sizeHint() const { return QSize(240, kHeight); }

QRectF ShelfBackBar::chevronRect() const {
    // With a line height of 15 the chevron is 12 square, and in a bar 30 high its top lies at 9.
    const double side = QFontMetricsF(ShelfLook::font(*this, kChevronSize, QFont::Bold)).height() * 0.8;
    return QRectF(kPadding, (height() - side) / 2, side, side);
}

QRectF ShelfBackBar::countRect() const {
    const QFontMetricsF metrics(countFont());
    const double width = metrics.horizontalAdvance(count_);
    return QRectF(this->width() - kPadding - width, (height() - metrics.height()) / 2, width, metrics.height());
}

QRectF ShelfBackBar::titleRect() const {
    const QFontMetricsF metrics(titleFont());
    // The title yields to the count. In a bar 240 wide, a chevron of 12 and a count of 20 leave it
    // from 30 to 202.
    const double left = chevronRect().right() + kSpacing;
    const double right = countRect().left() - kSpacing;
    // In a bar too narrow for all three parts the width stops at zero instead of turning negative.
    return QRectF(left, (height() - metrics.height()) / 2, std::max(0.0, right - left), metrics.height());
}

void ShelfBackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ShelfLook::primary(palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShelfLook::withAlpha(primary, kFill));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);

    const QRectF chevron = chevronRect();
    const QPixmap pixmap = SymbolIcons::icon("chevron.left", primary)
                               .pixmap(QSize(qRound(chevron.width()), qRound(chevron.height())), devicePixelRatioF());
    painter.drawPixmap(chevron, pixmap, QRectF(pixmap.rect()));

    const QRectF title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(primary);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, title.width()));
    painter.setFont(countFont());
    painter.setPen(ShelfLook::tertiary(palette()));
    painter.drawText(countRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count_);
}

}  // namespace tesselwick
