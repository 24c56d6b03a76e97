/*
 * Draws each row of the results list by hand and tells the view how tall it is. A row is either a
 * heading or a file row, and that split decides both its size and its painting. Heights and
 * positions come from the same fonts and paddings, so a changed font or constant moves both
 * together. What a row shows is read through its index's data roles, so the geometry and text
 * helpers can be static and give the same answer outside a paint.
 */
#include "Views/SearchResultDelegate.h"

#include <QPainter>
#include <algorithm>

#include "Views/SearchResultsModel.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

bool isHeading(const QModelIndex& index) {
    return index.data(SearchResultsModel::kindRole).toInt() == static_cast<int>(SearchResultsModel::Kind::heading);
}

}  // namespace

QFont SearchResultDelegate::nameFont() { return ViewStyle::font(ViewStyle::TextStyle::body); }
QFont SearchResultDelegate::folderFont() { return ViewStyle::font(ViewStyle::TextStyle::caption); }

QFont SearchResultDelegate::headingFont() {
    QFont font = ViewStyle::font(ViewStyle::TextStyle::caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The taller of the icon and the two text lines sets the height. With lines of 17 and 13 pixels,
// 17 + 1 + 13 = 31 beats the 20 pixel icon, and two paddings of 4 make 39.
int SearchResultDelegate::rowHeight() {
    const int lines = QFontMetrics(nameFont()).height() + kLineSpacing + QFontMetrics(folderFont()).height();
    return 2 * kRowPadding + std::max(SearchResultsModel::kIconSide, lines);
}

int SearchResultDelegate::headingHeight() { return kHeadingTop + QFontMetrics(headingFont()).height(); }

QRect SearchResultDelegate::iconRect(const QRect& row) {
    // QRect::center() rounds down, and the added 1 makes up for it in rows of even height: in a
    // row from 0 to 39 the centre is 19, so the icon starts at 10 and leaves 10 pixels on both
    // sides.
    const int side = SearchResultsModel::kIconSide;
    return QRect(row.left() + kPadding, row.center().y() - side / 2 + 1, side, side);
}

QRect SearchResultDelegate::textRect(const QRect& row) {
    // QRect::right() is the last pixel inside, hence the added 1s. A row 300 wide at 0 has its
    // icon at 12 to 31, so the text starts at 40 and is 300 - 12 - 40 = 248 wide; a row too narrow
    // for text gives 0, not a negative width.
    const int left = iconRect(row).right() + 1 + kSpacing;
    return QRect(left, row.top() + kRowPadding, std::max(0, row.right() + 1 - kPadding - left),
                 row.height() - 2 * kRowPadding);
}

QString SearchResultDelegate::shownName(const QModelIndex& index, int width) {
    const int available = textRect(QRect(0, 0, width, rowHeight())).width();
    return QFontMetrics(nameFont()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, available);
}

QString SearchResultDelegate::shownFolder(const QModelIndex& index, int width) {
    const int available = textRect(QRect(0, 0, width, rowHeight())).width();
    return QFontMetrics(folderFont())
        .elidedText(index.data(SearchResultsModel::folderRole).toString(), Qt::ElideLeft, available);
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Headings take no clicks, so Qt hands them the disabled colours; they are drawn as active text.
    QPalette palette = option.palette;
    palette.setCurrentColorGroup(QPalette::Active);
    const QColor ink = ViewStyle::primary(palette);
    const QColor secondary = ViewStyle::secondary(palette);
    painter->save();
    if (isHeading(index)) {
        painter->setFont(headingFont());
        painter->setPen(secondary);
        const QRect text = option.rect.adjusted(kPadding, kHeadingTop, -kPadding, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          QFontMetrics(headingFont()).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }
    // A card deleted since the last refresh draws nothing.
    if (!index.data(SearchResultsModel::pathRole).isValid()) {
        painter->restore();
        return;
    }
    const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!icon.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(iconRect(option.rect), icon);
    }
    const QRect text = textRect(option.rect);
    const int nameHeight = QFontMetrics(nameFont()).height();
    const int folderHeight = QFontMetrics(folderFont()).height();
    // The name, the gap and the folder are centred as one block, with the same correction for the
    // rounded centre as the icon.
    const int top = text.center().y() - (nameHeight + kLineSpacing + folderHeight) / 2 + 1;
    painter->setFont(nameFont());
    painter->setPen(ink);
    painter->drawText(QRect(text.left(), top, text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownName(index, option.rect.width()));
    painter->setFont(folderFont());
    painter->setPen(secondary);
    painter->drawText(QRect(text.left(), top + nameHeight + kLineSpacing, text.width(), folderHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownFolder(index, option.rect.width()));
    painter->restore();
}

// Sizes follow the kind alone: laying out the list reads no card.
QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), isHeading(index) ? headingHeight() : rowHeight()};
}

}  // namespace tesselwick
