#pragma once

#include <QRectF>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Shelf/ShelfViewServices.h"

namespace tesselwick {

class ShelfPicture;

// Up to three thumbnails fanned like cards, the first on top: each 22 × 28,
// rounded, with a white inner line and a small shadow, turned about its
// centre and moved sideways by its place in the list. The widget is the
// row's 36 × 32 picture box and a margin around it, so the fan never clips.
class ThumbnailStack final : public QWidget {
public:
    static constexpr int kMaxCount = 3;
    static constexpr double kPixels = 120;
    static constexpr double kCardWidth = 22;
    static constexpr double kCardHeight = 28;
    static constexpr double kCornerRadius = 4.5;
    static constexpr int kMargin = 6;
    static constexpr int kBoxWidth = 36;
    static constexpr int kBoxHeight = 32;

    // One card's place: its 22 × 28 frame centred in the picture box (before
    // the turn and the move), the turn in degrees and the move in points.
    struct Placement {
        QRectF frame;
        double degrees = 0;
        double dx = 0;
    };
    static Placement placement(int index);

    ThumbnailStack(std::vector<std::string> paths, const ShelfViewServices& services, QWidget* parent = nullptr);
    ~ThumbnailStack() override;

    // The picture box in the widget's coordinates.
    QRectF box() const { return QRectF(kMargin, kMargin, kBoxWidth, kBoxHeight); }
    std::vector<ShelfPicture*> thumbnails() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Pictures, not widgets: a list makes a stack for each of its rows.
    std::vector<std::unique_ptr<ShelfPicture>> pictures_;
};

}  // namespace tesselwick
