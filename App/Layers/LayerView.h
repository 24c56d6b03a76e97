#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Layers/DisplayLink.h"
#include "Layers/Layer.h"

class QWindow;

namespace tesselwick {

class WindowCoverage;

// A widget that paints a layer tree: on every change, and every frame while
// animations run or a display link is active. Its root layer fills the widget.
// A change repaints only where a layer above it says changes stay (its change
// reach), else the whole view. Frames run only while the view shows them.
class LayerView : public QWidget {
public:
    explicit LayerView(QWidget* parent = nullptr);
    ~LayerView() override;

    const Layer::Ref& rootLayer() const { return root_; }
    std::shared_ptr<DisplayLink> makeDisplayLink(DisplayLink::Callback callback);

    // Runs one frame now: the display links, then a repaint of what animates.
    // The frame timer, on the layer clock, calls it.
    void stepFrame();
    void scheduleFrame();
    // Whether the last paint showed animations.
    bool isAnimating() const { return animating_; }
    // Whether frames can be seen: the view is visible in a window that is
    // neither covered (not exposed, or hidden under other windows) nor
    // minimized. Frames wait while not.
    bool showsFrames() const;
    static constexpr double kFrameInterval = 1.0 / 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // showsFrames() turned; frames resume by themselves.
    virtual void showsFramesChanged() {}

private:
    bool wantsFrames() const;
    void noteTreeChanged(const Layer& changed);
    // The widget area a change repaints: none for the whole view.
    std::optional<QRect> changedArea(const Layer& changed) const;
    void watchWindow();
    void checkShowsFrames();

    Layer::Ref root_;
    std::vector<std::weak_ptr<DisplayLink>> links_;
    bool frameScheduled_ = false;
    bool animating_ = false;
    bool showsFrames_ = false;
    // What the window system last said of the window: a window shown is taken
    // as exposed until it says otherwise.
    bool windowExposed_ = true;
    // Asked for since the last paint: the whole view, or these parts of it.
    bool repaintsAll_ = false;
    std::vector<QRect> repaintAreas_;
    QPointer<QWindow> watchedWindow_;
    std::unique_ptr<WindowCoverage> coverage_;
    QPointer<QWidget> watchedTop_;
};

}  // namespace tesselwick
