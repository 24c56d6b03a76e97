#pragma once

#include <memory>
#include <optional>
#include <set>

#include <QWidget>

#include "Layers/TimingFunction.h"
#include "Runtime/MainLoop.h"
#include "Shelf/Model/ShelfWindow.h"

namespace tesselwick {

// The Shelf's floating panel: a frameless tool window above others, on every
// desktop, out of the task bar, shown without taking focus. Its content is a
// rounded background that the Shelf's views fill. The slide offsets the
// content and the alpha is the window's opacity, both read at the loop's
// clock. Main thread only.
class ShelfPanel final : public QWidget, public ShelfWindow {
public:
    static constexpr int kCornerRadius = 20;

    explicit ShelfPanel(std::shared_ptr<MainLoop> loop);
    ~ShelfPanel() override;

    // Where the Shelf's views go.
    QWidget* content() const { return content_; }
    // What the screen shows now.
    double presentedOffset() const;
    double presentedAlpha() const;

    Rect frame() const override;
    void setFrame(Rect frame) override;
    void orderFront() override;
    void orderOut() override;
    void setAlpha(double alpha) override;
    void animateAlpha(double alpha, double duration, std::function<void()> completion) override;
    // None until the panel has shown a frame since it was ordered front, as a
    // layer has no presentation before it is drawn: every show slides in.
    std::optional<double> presentedTranslation() const override;
    void slide(double from, double to, double duration, Curve curve) override;
    void resetTranslation() override;
    NativeWindow nativeWindow() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Animation {
        double from = 0, to = 0, start = 0, duration = 0;
        TimingFunctionRef curve;
        std::optional<double> valueAt(double now) const;
    };

    void apply();
    void scheduleTick();
    bool isAnimating() const;
    void updateMask();
    MainLoop::TimerID schedule(double seconds, std::function<void()> task);

    std::shared_ptr<MainLoop> loop_;
    QWidget* content_ = nullptr;
    std::optional<Animation> slide_;
    std::optional<Animation> fade_;
    double restingOffset_ = 0;
    double restingAlpha_ = 1;
    std::optional<MainLoop::TimerID> tick_;
    bool hasPresented_ = false;
    std::set<MainLoop::TimerID> timers_;  // cancelled with the panel
};

}  // namespace tesselwick
