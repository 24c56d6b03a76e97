#pragma once

#include <QLabel>
#include <QWidget>
#include <string>

#include "Canvas/Wheel/WheelDialView.h"

namespace tesselwick {

// The action wheel's panel, 360 × 382: a dark disc holding the dial and a
// hint pill under it. It lets the mouse through, so the canvas keeps the drag.
// Main thread only.
class FileWheelView : public QWidget {
public:
    struct Hints {
        std::string primary;
        std::string alternate;
    };
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 382;

    FileWheelView(QImage thumbnail, const std::string& centerTitle, Hints hints, WheelDialView::Provider items,
                  QWidget* parent = nullptr);

    // Fields, in order.
    WheelDialView* const dial;
    QLabel* const hint;
    const Hints hints;

    // Switches between the primary and the alternate list.
    void setAlternate(bool on);
    // Highlights the segment under a point of this view.
    void track(QPointF point);
    // The accessibility name and value.
    QString accessibleLabel() const;
    QString accessibleValue() const { return accessibleValue_; }

private:
    QString accessibleValue_;
};

}  // namespace tesselwick
