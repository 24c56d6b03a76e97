/*
 * Paints one mock file row inside whatever card rectangle it is given. tileRect and lineRect
 * derive the parts from the card's left edge and vertical centre, and paint draws the card, the
 * tile with its icon and then the two bars from them.
 */
#include "Welcome/FileRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "System/SymbolIcons.h"
#include "Views/ViewStyle.h"
#include "Welcome/WelcomeStyle.h"

namespace tesselwick {

namespace {
constexpr double kFirstLineHeight = 7;
constexpr double kSecondLineHeight = 6;
constexpr int kSymbolSide = 16;
}  // namespace

QRectF FileRow::tileRect(const QRectF& card) {
    return QRectF(card.left() + kPadding, card.center().y() - kTileSide / 2, kTileSide, kTileSide);
}

QRectF FileRow::lineRect(const QRectF& card, int line) const {
    const double stack = kFirstLineHeight + kLineSpacing + kSecondLineHeight;
    const double left = card.left() + kPadding + kTileSide + kSpacing;
    // For a card of 236 by 52 at the origin the tile sits at (10, 10); the bars start at x 54 with
    // tops at 16.5 and 29.5, since their stack of 7 + 6 + 6 = 19 is centred on 26.
    const double top = card.center().y() - stack / 2;
    if (line == 0) return QRectF(left, top, widths[0], kFirstLineHeight);
    return QRectF(left, top + kFirstLineHeight + kLineSpacing, widths[1], kSecondLineHeight);
}

void FileRow::paint(QPainter& painter, const QRectF& card, const QPalette& palette) const {
    WelcomeStyle::paintCardShape(painter, card, kCornerRadius, palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect(card);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, kTileRadius, kTileRadius);
    painter.fillPath(tileShape, ViewStyle::withAlpha(tint, 0.12));
    const QIcon icon = SymbolIcons::icon(symbol, tint);
    // A symbol with no icon leaves the tinted tile empty.
    if (!icon.isNull())
        icon.paint(&painter, QRectF(tile.center().x() - kSymbolSide / 2.0, tile.center().y() - kSymbolSide / 2.0,
                                    kSymbolSide, kSymbolSide)
                                 .toRect());
    const QColor primary = ViewStyle::primary(palette);
    for (int line = 0; line < 2; ++line) {
        const QRectF bar = lineRect(card, line);
        QPainterPath shape;
        // Half the height as radius gives the bars fully round ends.
        shape.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        painter.fillPath(shape, ViewStyle::withAlpha(primary, line == 0 ? 0.10 : 0.06));
    }
    painter.restore();
}

}  // namespace tesselwick
