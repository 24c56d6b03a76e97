#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "Model/IntroWindow.h"
#include "Runtime/MainLoop.h"
#include "Welcome/IntroOverlay.h"
#include "Welcome/Motion.h"

namespace tesselwick {

class IntroOverlay;

// The main window under the opening animation: its opacity, and the
// overlay laid over it. Lives as long as the window.
class QtIntroWindow final : public IntroWindow {
public:
    QtIntroWindow(QWidget* window, std::shared_ptr<MainLoop> loop);
    ~QtIntroWindow() override;

    // The window's one instance, made on first use and dropped with the window.
    static std::shared_ptr<QtIntroWindow> attach(QWidget* window, std::shared_ptr<MainLoop> loop);

    bool isVisible() const override;
    bool canOverlay() const override;
    void setAlpha(double alpha) override;
    void fadeIn(double seconds) override;
    std::unique_ptr<Overlay> showOverlay(std::function<void()> covered, std::function<void()> done) override;

    QWidget* window() const { return window_; }
    IntroOverlay* overlay() const { return overlay_; }
    // Tests stand in for the compositor check.
    std::function<bool()> overlayCheck;

private:
    QPointer<QWidget> window_;
    std::shared_ptr<MainLoop> loop_;
    Track alpha_{1};
    std::unique_ptr<FrameTicker> fade_;
    QPointer<IntroOverlay> overlay_;
};

}  // namespace tesselwick
