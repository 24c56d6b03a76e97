#include "Layers/LayerView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "Layers/LayerClock.h"
#include "Layers/LayerRenderer.h"
#include "Layers/LayerTransaction.h"
#include "Layers/WindowCoverage.h"

namespace tesselwick {

namespace {

// Antialiased edges and rounding to device pixels reach past a rectangle.
constexpr int kRepaintMargin = 2;
// Past this many separate parts a repaint of the whole view costs less.
constexpr std::size_t kMaxRepaintAreas = 32;

}  // namespace

LayerView::LayerView(QWidget* parent) : QWidget(parent), root_(Layer::make()) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    root_->setAnchorPoint({0, 0});
    root_->setBounds({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    LayerTransaction::commit();
    root_->setChangeHandler([this](const Layer& changed) { noteTreeChanged(changed); });
}

LayerView::~LayerView() {
    coverage_.reset();
    root_->setChangeHandler(std::function<void(const Layer&)>());
}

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

bool LayerView::showsFrames() const {
    if (!isVisible()) return false;
    return !window()->isMinimized() && windowExposed_ && !(coverage_ && coverage_->isCovered());
}

void LayerView::scheduleFrame() {
    if (frameScheduled_ || !showsFrames()) return;
    frameScheduled_ = true;
    // Held weakly, so that a callback may delete this view.
    QPointer<LayerView> alive(this);
    LayerClock::shared().schedule(kFrameInterval, [alive] {
        if (!alive) return;
        alive->frameScheduled_ = false;
        if (alive->showsFrames()) alive->stepFrame();
    });
}

void LayerView::stepFrame() {
    QPointer<LayerView> alive(this);
    double now = LayerClock::shared().now();
    std::vector<std::shared_ptr<DisplayLink>> links;
    for (const auto& weak : links_)
        if (auto link = weak.lock()) links.push_back(link);
    links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& weak) { return weak.expired(); }),
                 links_.end());
    for (auto& link : links) {
        link->fire(now, now + kFrameInterval);
        if (!alive) return;  // a callback closed the view
    }
    // What the links changed asked for its own repaint; animations change what
    // shows without telling.
    if (animating_) update();
    if (wantsFrames()) scheduleFrame();
}

void LayerView::noteTreeChanged(const Layer& changed) {
    // One repaint covers every change before it: a frame that moves thousands
    // of layers asks for the whole view once, not once a layer. Qt drops what
    // is asked while hidden and repaints everything once shown.
    if (repaintsAll_ || !isVisible() || !updatesEnabled()) return;
    std::optional<QRect> area = changedArea(changed);
    if (!area || repaintAreas_.size() >= kMaxRepaintAreas) {
        update();
        repaintsAll_ = true;
        return;
    }
    if (area->isEmpty()) return;
    // A ball's tiles share one area: the latest asked is checked first.
    for (auto asked = repaintAreas_.rbegin(); asked != repaintAreas_.rend(); ++asked)
        if (asked->contains(*area)) return;
    update(*area);
    repaintAreas_.push_back(*area);
}

std::optional<QRect> LayerView::changedArea(const Layer& changed) const {
    for (const Layer* layer = changed.superlayer(); layer; layer = layer->superlayer()) {
        std::optional<Rect> reach = layer->changeReach();
        if (!reach) continue;
        std::optional<QRectF> device = LayerRenderer::deviceRect(*layer, *reach);
        if (!device) return std::nullopt;
        if (device->isEmpty()) return QRect();
        QRectF grown = device->adjusted(-kRepaintMargin, -kRepaintMargin, kRepaintMargin, kRepaintMargin);
        if (!(std::abs(grown.left()) < 1e8 && std::abs(grown.top()) < 1e8 && grown.width() < 1e8 &&
              grown.height() < 1e8))
            return std::nullopt;
        return grown.toAlignedRect() & rect();
    }
    return std::nullopt;
}

void LayerView::paintEvent(QPaintEvent* event) {
    repaintsAll_ = false;
    repaintAreas_.clear();
    QPainter painter(this);
    auto stats = LayerRenderer::render(painter, *root_, LayerClock::shared().now(), QRectF(event->rect()));
    animating_ = stats.animating;
    if (wantsFrames()) scheduleFrame();
}

void LayerView::resizeEvent(QResizeEvent*) {
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    root_->setBounds({0, 0, static_cast<double>(width()), static_cast<double>(height())});
    LayerTransaction::commit();
}

void LayerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    checkShowsFrames();
}

void LayerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    checkShowsFrames();
}

// A covered window is told by an expose event on its window (or, on X11, by
// its coverage), and a minimized one by a state change of its top widget.
void LayerView::watchWindow() {
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    if (watchedTop_ != top) {
        if (watchedTop_) watchedTop_->removeEventFilter(this);
        watchedTop_ = top;
        if (top != this) top->installEventFilter(this);
    }
    if (watchedWindow_ != handle) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = handle;
        windowExposed_ = true;
        coverage_.reset();
        if (handle) {
            handle->installEventFilter(this);
            coverage_ = std::make_unique<WindowCoverage>(*handle, [this](bool) { checkShowsFrames(); });
        }
    }
}

bool LayerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == watchedWindow_) windowExposed_ = watchedWindow_->isExposed();
    if (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange) checkShowsFrames();
    return QWidget::eventFilter(watched, event);
}

void LayerView::checkShowsFrames() {
    const bool shows = showsFrames();
    if (shows == showsFrames_) return;
    showsFrames_ = shows;
    showsFramesChanged();
    if (shows && wantsFrames()) scheduleFrame();
}

}  // namespace tesselwick
