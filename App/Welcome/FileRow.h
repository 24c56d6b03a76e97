#pragma once

#include <QColor>
#include <QRectF>
#include <array>
#include <string>

class QPainter;
class QPalette;

namespace tesselwick {

// One row of the empty board's illustration: a tinted icon tile and two
// placeholder lines on a card.
struct FileRow {
    static constexpr double kWidth = 236;
    static constexpr double kPadding = 10;
    static constexpr double kTileSide = 32;
    static constexpr double kTileRadius = 8;
    static constexpr double kSpacing = 12;
    static constexpr double kLineSpacing = 6;
    static constexpr double kCornerRadius = 14;

    std::string symbol;
    QColor tint;
    std::array<double, 2> widths;

    static double height() { return kTileSide + 2 * kPadding; }
    // The parts, for a row whose card is `card`.
    static QRectF tileRect(const QRectF& card);
    QRectF lineRect(const QRectF& card, int line) const;

    void paint(QPainter& painter, const QRectF& card, const QPalette& palette) const;
};

}  // namespace tesselwick
