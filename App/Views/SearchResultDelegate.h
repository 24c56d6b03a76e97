#pragma once

#include <QStyledItemDelegate>

namespace tesselwick {

// Paints the search results panel's headings and file rows: the file's icon,
// its name cut in the middle, and its folder cut at the head.
class SearchResultDelegate : public QStyledItemDelegate {
public:
    static constexpr int kPadding = 12;      // leading and trailing
    static constexpr int kRowPadding = 4;    // above and below a row
    static constexpr int kHeadingTop = 8;
    static constexpr int kSpacing = 8;       // icon to texts
    static constexpr int kLineSpacing = 1;   // name to folder

    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont nameFont();
    static QFont folderFont();
    static QFont headingFont();
    static int rowHeight();
    static int headingHeight();
    // Where a row of this rectangle draws its icon and its two lines.
    static QRect iconRect(const QRect& row);
    static QRect textRect(const QRect& row);
    // The texts as drawn in a row of this width; empty for a row without a card.
    static QString shownName(const QModelIndex& index, int width);
    static QString shownFolder(const QModelIndex& index, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tesselwick
