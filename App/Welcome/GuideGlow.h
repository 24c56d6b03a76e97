#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"
#include "Welcome/Motion.h"

class QPainter;

namespace tesselwick {

class GuideController;
class IntroController;

// A soft glow of three blurred colour discs at the board's bottom-right
// corner while a guide step is due. The glow is drawn once per appearance
// and scale; a frame only draws that image at an opacity. It takes no hits.
class GuideGlow : public QWidget {
public:
    static constexpr int kFrameWidth = 520;
    static constexpr int kFrameHeight = 440;
    static constexpr int kSpill = 120;
    static constexpr double kBlurRadius = 70;
    static constexpr double kLightOpacity = 0.5;
    static constexpr double kDarkOpacity = 0.22;
    static constexpr double kFadeSeconds = 1.2;
    static constexpr double kFadeInDelay = 0.8;

    GuideGlow(std::shared_ptr<GuideController> guide, std::shared_ptr<IntroController> intro,
              std::shared_ptr<MainLoop> loop, QWidget* parent);

    // Revealed, and the guide has a current step.
    bool glows() const;
    // The opacity now.
    double opacity() const;
    // The glow's frame in the widget: bottom-right aligned, moved out past the corner.
    QRect glowFrame() const;
    // The discs blurred together, padded for the blur, at `ratio` device pixels per point.
    static QImage render(double ratio);
    // One frame: the cached image at the opacity now.
    void paint(QPainter& painter, double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    double targetOpacity() const;
    const QImage& image(double ratio);

    std::shared_ptr<GuideController> guide_;
    std::shared_ptr<IntroController> intro_;
    std::shared_ptr<MainLoop> loop_;
    bool glowing_ = false;
    Track opacity_{0};
    FrameTicker ticker_;
    QImage image_;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
