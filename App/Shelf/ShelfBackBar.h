#pragma once

#include <QAbstractButton>
#include <QString>

namespace tesselwick {

// The bar above an opened collection: a chevron, the collection's title and
// its number of files. The whole bar is one button that goes back to the list.
class ShelfBackBar final : public QAbstractButton {
public:
    static constexpr int kHeight = 30;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 8;
    static constexpr double kCornerRadius = 10;
    static constexpr double kFill = 0.06;
    static constexpr double kChevronSize = 11;
    static constexpr double kTitleSize = 13;
    static constexpr double kCountSize = 11;

    explicit ShelfBackBar(QWidget* parent = nullptr);

    void setCollection(const QString& title, std::size_t count);
    QString title() const { return title_; }
    QString countText() const { return count_; }
    QFont titleFont() const;
    QFont countFont() const;
    QRectF chevronRect() const;
    QRectF titleRect() const;
    QRectF countRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString count_;
};

}  // namespace tesselwick
