#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/Wheel/WheelItem.h"
#include "VarnelCore/Model/WheelGeometry.h"

namespace tesselwick {

// The ring of the action wheel: one segment per item around a thumbnail and a
// caption, 360 × 360, drawn in fixed dark colours. Main thread only.
class WheelDialView : public QWidget {
public:
    using Provider = std::function<std::vector<WheelItem>(bool alternate)>;

    WheelDialView(QImage thumbnail, std::string centerTitle, Provider provider, QWidget* parent = nullptr);

    // Fields, in order.
    const QImage thumbnail;
    const std::string centerTitle;
    const Provider provider;
    // The ring's segments (QWidget::geometry is the frame).
    const varnel::WheelGeometry ring{{180, 180}, 66, 164};
    bool alternate = false;
    std::vector<WheelItem> items;
    std::optional<int> hovered;
    // The system's increase-contrast setting, read once per paint; unset means off.
    std::function<bool()> increaseContrast;

    static const QColor& highlight();
    // The closed outline of one segment between two angles (radians, clockwise from +x).
    static QPainterPath segment(double from, double to);
    // Where a thumbnail of that size is drawn: fitted into 54 × 54 about (180, 170).
    static QRectF thumbnailRect(QSizeF imageSize);

    // Takes the items for the current `alternate`, falling back to the primary list.
    void reload();
    // Highlights the segment under a dial point; true when the highlight changed.
    bool track(QPointF point);
    // The caption under the thumbnail.
    std::string caption() const;
    bool hasHoveredItem() const { return hovered && *hovered >= 0 && *hovered < static_cast<int>(items.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawSegment(QPainter& painter, int index, bool contrast) const;
    void drawTitle(QPainter& painter, const std::string& title, const QRectF& rect, double size,
                   const QColor& ink) const;
};

}  // namespace tesselwick
