#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "Canvas/Layers/DisplayLink.h"
#include "Canvas/Layers/Layer.h"

namespace tesselwick {

// A widget that paints a layer tree: on every change, and every frame while
// animations run or a display link is active. Its root layer fills the widget.
class LayerView : public QWidget {
public:
    explicit LayerView(QWidget* parent = nullptr);
    ~LayerView() override;

    const Layer::Ref& rootLayer() const { return root_; }
    std::shared_ptr<DisplayLink> makeDisplayLink(DisplayLink::Callback callback);

    // Runs one frame now: the display links, then a repaint. The frame timer calls it.
    void stepFrame();
    void scheduleFrame();
    // Whether the last paint showed animations.
    bool isAnimating() const { return animating_; }
    static constexpr double kFrameInterval = 1.0 / 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool wantsFrames() const;
    void noteTreeChanged();

    Layer::Ref root_;
    std::vector<std::weak_ptr<DisplayLink>> links_;
    bool frameScheduled_ = false;
    bool animating_ = false;
    bool repaintPending_ = false;  // an update() asked for since the last paint
};

}  // namespace tesselwick
