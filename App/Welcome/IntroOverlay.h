#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

#include "Welcome/IntroTimeline.h"

namespace tesselwick {

class FrameTicker;

// The opening animation's translucent window over the main window, grown by
// 80 points on every side for the disc's shadow. It takes no input and is
// shown without activating.
class IntroOverlay : public QWidget {
public:
    static constexpr int kMargin = 80;
    static constexpr double kCornerRadius = 12;
    static constexpr double kLogoSide = 76;
    static constexpr double kShadowRadius = 28;
    static constexpr double kShadowDown = 14;
    static constexpr double kShadowOpacity = 0.22;

    IntroOverlay(QWidget* window, std::shared_ptr<MainLoop> loop, std::function<void()> covered,
                 std::function<void()> done);
    ~IntroOverlay() override;

    const IntroTimeline& timeline() const { return *timeline_; }
    QRectF windowRect() const { return windowRect_; }

    // One frame of the animation at that state, in overlay points.
    static void paintFrame(QPainter& painter, const IntroTimeline::State& state, const QRectF& windowRect,
                           const QColor& disc, const QPixmap& logo);
    // The disc: the window's rounded rectangle cut by the circle.
    static QPainterPath discPath(const IntroTimeline::State& state, const QRectF& windowRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF windowRect_;
    QPixmap logo_;
    std::unique_ptr<IntroTimeline> timeline_;
    std::unique_ptr<FrameTicker> ticker_;
};

}  // namespace tesselwick
