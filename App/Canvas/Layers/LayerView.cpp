/*
 * Drives the painting of a layer tree from a Qt widget. A change in the tree asks for a repaint,
 * while a one-shot timer runs frames as long as an unpaused display link or an animation needs
 * them. A frame fires the links, asks for a repaint and rearms the timer; the paint reports
 * whether animations are running, which decides if more frames follow.
 */
#include "Canvas/Layers/LayerView.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "Canvas/Layers/LayerClock.h"
#include "Canvas/Layers/LayerRenderer.h"
#include "Canvas/Layers/LayerTransaction.h"

namespace tesselwick {

LayerView::LayerView(QWidget* parent) : QWidget(parent), root_(Layer::make()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    root_->setAnchorPoint({0, 0});
    root_->setBounds({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    LayerTransaction::commit();
    // Set after the root's first bounds, so that setting those does not call back into the view.
    root_->setChangeHandler([this] { noteTreeChanged(); });
}

// A caller may still hold the root from rootLayer(), so the handler capturing `this` must not
// outlast the view.
LayerView::~LayerView() { root_->setChangeHandler(nullptr); }

std::shared_ptr<DisplayLink> LayerView::makeDisplayLink(DisplayLink::Callback callback) {
    auto link = std::make_shared<DisplayLink>(this, std::move(callback));
    links_.push_back(link);
    scheduleFrame();
    return link;
}

bool LayerView::wantsFrames() const {
    return animating_ || std::any_of(links_.begin(), links_.end(), [](const auto& weak) {
               auto link = weak.lock();
               return link && !link->isPaused();
           });
}

void LayerView::scheduleFrame() {
    if (frameScheduled_) return;
    frameScheduled_ = true;
    // A one-shot timer of its own, so that a callback may delete this view.
    QTimer::singleShot(static_cast<int>(kFrameInterval * 1000), Qt::PreciseTimer, this, [this] {
        // Cleared before the step: stepFrame() could not schedule the next frame while the flag
        // was set.
        frameScheduled_ = false;
        stepFrame();
    });
}

void LayerView::stepFrame() {
    QPointer<LayerView> alive(this);
    double now = LayerClock::shared().now();
    // Strong references keep the links alive through the loop, and a callback that calls
    // makeDisplayLink() grows links_, not the list being walked.
    std::vector<std::shared_ptr<DisplayLink>> links;
    for (const auto& weak : links_)
        if (auto link = weak.lock()) links.push_back(link);
    links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& weak) { return weak.expired(); }),
                 links_.end());
    for (auto& link : links) {
        link->fire(now, now + kFrameInterval);
        if (!alive) return;  // a callback closed the view
    }
    update();
    if (wantsFrames()) scheduleFrame();
}

void LayerView::noteTreeChanged() {
    // One repaint covers every change before it: a frame that moves thousands
    // of layers asks for it once, not once a layer.
    if (repaintPending_) return;
    update();
    // update() leads to no paint while the view is hidden or has updates off. Setting the flag
    // then would block later requests, since paintEvent() is what clears it.
    repaintPending_ = isVisible() && updatesEnabled();
}

void LayerView::paintEvent(QPaintEvent*) {
    repaintPending_ = false;
    QPainter painter(this);
    auto stats = LayerRenderer::render(painter, *root_, LayerClock::shared().now());
    animating_ = stats.animating;
    // An animation started by a tree change is first noticed here, in the repaint that change
    // asked for, and this starts the timer.
    if (wantsFrames()) scheduleFrame();
}

void LayerView::resizeEvent(QResizeEvent*) {
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    root_->setBounds({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    LayerTransaction::commit();
}

}  // namespace tesselwick
