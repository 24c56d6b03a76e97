#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace tesselwick {

// One line of plain text, cut to the label's width where `mode` says: data
// such as file and group names never render as markup or on two lines.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // The text as drawn at the label's width.
    QString shownText() const;
    // Drawn in the palette's text colour, as it is at each paint, until a colour is set.
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
    QString text_;
    std::optional<QColor> color_;
};

}  // namespace tesselwick
