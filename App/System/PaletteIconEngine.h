#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPalette;

namespace tesselwick {

// An icon whose ink is read from the application's palette each time it is
// drawn, so a change of appearance re-tints it without anyone setting it
// again. The tinted icon of each ink seen is kept.
class PaletteIconEngine : public QIconEngine {
public:
    using Ink = std::function<QColor(const QPalette&)>;
    using Tint = std::function<QIcon(const QColor&)>;

    PaletteIconEngine(Ink ink, Tint tint);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

private:
    const QIcon& tinted();

    Ink ink_;
    Tint tint_;
    // Light and dark are all one app shows; a few more inks do no harm.
    std::vector<std::pair<QRgb, QIcon>> kept_;
};

}  // namespace tesselwick
