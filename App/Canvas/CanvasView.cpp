/*
 * Builds the canvas's layer tree and keeps it in step with the board. The controller calls in
 * through a shared Bridge, and work that runs later goes through onView, which checks the same
 * Bridge, so both stop reaching the view once its destructor has begun. Item changes pass through
 * itemsChanged: layers are rebound or dropped in one transaction, then visibility, title space and
 * connectors follow, and the overview is rendered last if it asks for it. Highlight, palette and
 * file info changes take shorter routes and mark the overview dirty.
 */
#include "Canvas/CanvasView.h"

#include <QEvent>
#include <algorithm>

#include "Canvas/Appearance.h"
#include "Canvas/ChangedItems.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerTransaction.h"
#include "Layers/TimingFunction.h"

namespace tesselwick {

// The controller's weak canvas points here; the view empties it first when it goes.
class CanvasView::Bridge final : public CanvasPort {
public:
    explicit Bridge(CanvasView* view) : view(view) {}
    CanvasView* view;

    void itemsChanged(const std::vector<UUID>& ids, const std::vector<ChangedItem>& items) override {
        if (view) view->itemsChanged(ids, items);
    }
    void selectionChanged() override {
        if (view) view->selectionChanged();
    }
    void animateNextChange(double duration) override {
        if (view) view->animateNextChange(duration);
    }
    void highlightChanged() override {
        if (view) view->highlightChanged();
    }
    void refreshFileInfo() override {
        if (view) view->refreshFileInfo();
    }
    void zoomToFit(bool animated) override {
        if (view) view->zoomToFit(animated);
    }
    // Queries need an answer even when the view is gone: a default camera here, a default rect
    // from viewBounds and null from transition.
    Camera camera() const override { return view ? view->camera() : Camera{}; }
    Rect viewBounds() const override {
        if (!view) return {};
        Size size = view->viewSize();
        return Rect(0, 0, size.width, size.height);
    }
    void setCamera(const Camera& camera, bool notify) override {
        if (view) view->setCamera(camera, notify);
    }
    void focusToolbarSearch() override {
        if (view) view->focusToolbarSearch();
    }
    void zoom(const Rect& rect, bool animated, double maxZoom) override {
        if (view) view->zoom(rect, animated, maxZoom);
    }
    void focus(const UUID& id) override {
        if (view) view->focus(id);
    }
    void beginEditingText(const UUID& id) override {
        if (view) view->beginEditingText(id);
    }
    void endTextEditing() override {
        if (view) view->endTextEditing();
    }
    void reveal(const Rect& rect) override {
        if (view) view->reveal(rect);
    }
    void prepareBallTransition(const IDSet& ids, bool collapsing) override {
        if (view) view->prepareBallTransition(std::vector<UUID>(ids.begin(), ids.end()), collapsing);
    }
    void runBallTransitions(bool interactive) override {
        if (view) view->runBallTransitions(interactive);
    }
    std::shared_ptr<BallTransitionHandle> transition(const UUID& group) override {
        return view ? view->transition(group) : nullptr;
    }
    void finishTransition(const UUID& group) override {
        if (view) view->finishTransition(group);
    }
};

namespace {

// Each key is stored with a null action rather than left out, so a lookup finds the key with
// nothing to run.
LayerActionsRef nullActions(std::initializer_list<const char*> keys) {
    LayerActions table;
    for (const char* key : keys) table.emplace(key, nullptr);
    return std::make_shared<const LayerActions>(std::move(table));
}


}  // namespace

// overview_ reads the services parameter, so it must be initialised before services_ moves from
// it, while cameraAnimator_ needs services_ to be ready. The order of the members in the class
// decides this, not the order of this list.
CanvasView::CanvasView(const std::shared_ptr<BoardController>& controller, std::shared_ptr<CanvasHUD> hud,
                       CanvasServices services, QWidget* parent)
    : LayerView(parent),
      overview_(services.loop, services.workers),
      services_(std::move(services)),
      bridge_(std::make_shared<Bridge>(this)),
      controller_(controller),
      hud_(std::move(hud)),
      palette_(Appearance::light()),
      cameraAnimator_(services_.loop) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    const Layer::Ref& root = rootLayer();
    {
        QuietTransaction quiet;
        root->setMasksToBounds(true);
        root->addSublayer(gridLayer_);
        // A strong reference would let the layer's callback keep the Bridge alive. Once the view
        // is gone the callback returns no tints.
        std::weak_ptr<Bridge> weak = bridge_;
        gridLayer_->tintsBelow = [weak](const QTransform& toDevice) {
            auto bridge = weak.lock();
            return bridge && bridge->view ? bridge->view->tintsUnderGrid(toDevice) : std::vector<GridLayer::Tint>();
        };
        worldLayer_->setActions(nullActions({"sublayerTransform", "bounds", "position"}));
        worldLayer_->setFrame(Rect(0, 0, 0, 0));
        root->addSublayer(worldLayer_);
        overviewLayer_->setActions(nullActions({"contents", "frame", "bounds", "position", "hidden"}));
        overviewLayer_->setZPosition(-500);
        overviewLayer_->setMinificationFilter(ContentsFilter::trilinear);
        worldLayer_->addSublayer(overviewLayer_);
        pieceLayer_->setActions(nullActions({"contents", "frame", "bounds", "position", "hidden"}));
        // The piece at -499 sits one step above the overview bitmap at -500, and starts hidden.
        pieceLayer_->setZPosition(-499);
        pieceLayer_->setHidden(true);
        worldLayer_->addSublayer(pieceLayer_);
        connectorLayer_->setActions(nullActions({"sublayers"}));
        connectorLayer_->setZPosition(5000000);
        worldLayer_->addSublayer(connectorLayer_);
        overlay_->setActions(nullActions({"path"}));
        QColor accent = Appearance::light().accent;
        // Lowers the alpha for the fill alone; the stroke takes the accent afresh at its own
        // alpha.
        accent.setAlphaF(0.08);
        overlay_->setFillColor(layerColor(accent));
        overlay_->setStrokeColor(layerColor(Appearance::light().accent));
        overlay_->setLineWidth(1);
        root->addSublayer(overlay_);
    }
    // The stored camera goes in before the zoom is read, so the HUD's first value is the board's
    // zoom and not the default.
    if (controller) cameraAnimator_.setCamera(controller->record.get().camera);
    double zoom = camera().zoom;
    services_.loop->post(onView([zoom](CanvasView& view) { view.hud_->zoom.set(zoom); }));
    wheel_ = makeWheelPort();
    // Connected last, because the controller can call into the view from here on and needs it
    // fully built.
    if (controller) controller->setCanvas(bridge_);
}

CanvasView::~CanvasView() {
    // Must come first: ending the edit or undoing a gesture may make the controller call back, and
    // those calls must not reach a view that is being destroyed. Closures from onView turn into
    // no-ops at the same moment.
    bridge_->view = nullptr;
    // Typed text is kept and a gesture whose release will never come is undone.
    endTextEditing();
    overview_.forgetMoving();  // no bitmap for a view that goes
    abandonGestures();
}

// Wraps work for later so that it runs only while the view exists. The closure holds the Bridge
// weakly and doesn't keep the view alive, so it can be handed to the loop, animations or
// transitions.
std::function<void()> CanvasView::onView(std::function<void(CanvasView&)> body) const {
    std::weak_ptr<Bridge> weak = bridge_;
    return [weak, body = std::move(body)] {
        if (auto bridge = weak.lock(); bridge && bridge->view) body(*bridge->view);
    };
}

bool CanvasView::reduceMotion() const { return services_.workspace && services_.workspace->reduceMotion(); }

// While the view is hidden a scale of 2 stands in for the screen's.
double CanvasView::backingScale() const { return isVisible() ? devicePixelRatioF() : 2.0; }

Size CanvasView::viewSize() const { return Size{static_cast<double>(width()), static_cast<double>(height())}; }

void CanvasView::applyPalette() {
    palette_ = Palette(Appearance::of(QWidget::palette()));
    QuietTransaction quiet;
    // An opaque canvas colour is filled by the grid, which covers the view, so
    // that large group tints can be painted into it; the window's pixels need
    // no clearing first.
    bool opaque = palette_.canvas.alpha() == 255;
    // The root background, the opaque attribute and paintsCanvas have to change together. If the
    // widget claimed to paint every pixel while the grid left the canvas unfilled, old pixels
    // could show through.
    rootLayer()->setBackgroundColor(opaque ? LayerColor::clear() : layerColor(palette_.canvas));
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    gridLayer_->paintsCanvas = opaque;
    gridLayer_->canvasColor = palette_.canvas;
    gridLayer_->dotColor = layerColor(palette_.gridDot);
    gridLayer_->setNeedsDisplay();
}

void CanvasView::showEvent(QShowEvent* event) {
    LayerView::showEvent(event);
    auto board = controller_.lock();
    if (!board) return;
    applyPalette();
    overview_.markDirty();
    setFocus();
    auto bounds = board->document().contentBounds();
    // A camera equal to the default one is taken as not yet placed, so the view is fitted to its
    // content. A camera restored from the record that differs from it is kept.
    if (camera() == Camera() && bounds && bounds->size.width > 0) {
        services_.loop->post(onView([](CanvasView& view) {
            auto live = view.controller_.lock();
            if (!live) return;
            // The bounds are read again because the document may have changed, or become empty,
            // since the task was posted.
            auto content = live->document().contentBounds();
            if (!content) return;
            view.stopCameraAnimation();
            view.setCamera(Camera::fitting(*content, view.usableViewport(), 60, 1.5), true);
        }));
    }
    overview_.markDirty();
    setCamera(camera(), false);
    updateConnectors();
}

void CanvasView::changeEvent(QEvent* event) {
    LayerView::changeEvent(event);
    // Once the window is inactive the release that ends a gesture may go elsewhere, so the gesture
    // is dropped.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) abandonGestures();
    if (event->type() != QEvent::PaletteChange || controller_.expired()) return;
    applyPalette();
    overview_.markDirty();
    refreshFileInfo();
}

void CanvasView::hideEvent(QHideEvent* event) {
    abandonGestures();
    LayerView::hideEvent(event);
    updateBallSpin();
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    LayerView::resizeEvent(event);
    {
        QuietTransaction quiet;
        Rect bounds(0, 0, width(), height());
        gridLayer_->setFrame(bounds);
        gridLayer_->setContentsScale(backingScale());
        overlay_->setFrame(bounds);
    }
    updateVisible();
}

// Only stores the request; the next itemsChanged takes it and animates that one change. Under
// reduced motion the second argument is false.
void CanvasView::animateNextChange(double duration) {
    changeAnimation_.request(duration, !reduceMotion());
}

void CanvasView::selectionChanged() {
    auto board = controller_.lock();
    if (!board) return;
    {
        QuietTransaction quiet;
        // Runs over the live layers rather than the selected ids, so layers that just lost their
        // selection are updated too.
        for (auto& [id, layer] : layers_) {
            layer->isSelected = board->selection().count(id) > 0;
            layer->applySelection(palette_);
        }
    }
    updateConnectors();
    quickLook_.reload();
}

// Looks the items up in the document for callers that have only ids. An empty set passes through
// as an empty list, which asks for a full pass.
void CanvasView::itemsChanged(const IDSet& ids) {
    auto board = controller_.lock();
    const std::vector<UUID> sorted(ids.begin(), ids.end());
    if (board) itemsChanged(sorted, changedItems(board->document(), sorted));
}

void CanvasView::itemsChanged(const std::vector<UUID>& ids, const std::vector<ChangedItem>& items) {
    auto board = controller_.lock();
    if (!board) return;
    // A live step far out draws what it moved over the bitmap it leaves standing.
    if (!overviewLiveStep(ids)) overview_.markDirty();
    if (overview_.repaints().piece()) applyOverviewRepaints();
    // Taken once per change, so the request doesn't carry over to the next one.
    const bool animating = changeAnimation_.take();
    const BoardDocument& document = board->document();
    // An empty set asks for everything to be looked at again. Otherwise only
    // the named items and the members a named region hid or showed are.
    const bool everything = ids.empty() || !following_.hiding.isKnown();

    LayerTransaction::begin();
    if (animating) {
        // This flag is shared by all item layers. It is cleared right after the commit below, so a
        // return added in between would leave it on for unrelated changes.
        ItemLayer::allowsAnimation = true;
        LayerTransaction::setAnimationDuration(changeAnimation_.duration());
        LayerTransaction::setAnimationTimingFunction(TimingFunction::named(TimingFunction::Name::easeInEaseOut));
    } else {
        LayerTransaction::setDisableActions(true);
    }
    const std::vector<ChangedItem> affected = withParents(document, ids, items);
    std::vector<UUID> unnamed;
    if (everything)
        following_.hiding.reset(document, board->knownGroups());
    else
        unnamed = following_.hiding.follow(document, affected);
    auto drop = [this](const UUID& id) { recycle(layers_.find(id)); };
    auto vanished = [&document](const UUID& id) { return !document.find(id) || document.isHidden(id); };
    for (const auto& [id, item] : affected) {
        auto found = layers_.find(id);
        if (found == layers_.end()) continue;
        // A layer is not rebound to an item of another kind; it is recycled like one whose item is
        // missing or hidden.
        if (!item || document.isHidden(id) || item->kind != found->second->kind) {
            drop(id);
        } else if (animating && changeAnimation_.carries(id)) {
            QuietTransaction quiet;  // it follows the pointer while the others make room
            bind(found->second, *item);
        } else {
            bind(found->second, *item);
        }
    }
    // Ids are gathered first and dropped afterwards, since recycling may change layers_ while the
    // loop is still walking it.
    std::vector<UUID> gone;
    if (everything) {
        for (const auto& [id, layer] : layers_)
            if (vanished(id)) gone.push_back(id);
    } else {
        for (const UUID& id : unnamed)
            if (layers_.count(id) && vanished(id)) gone.push_back(id);
    }
    for (const UUID& id : gone) drop(id);
    // In id order without repeats, as the steps below look their items up.
    std::vector<UUID> changed;
    changed.reserve(affected.size() + unnamed.size());
    for (const auto& [id, item] : affected) changed.push_back(id);
    if (!unnamed.empty()) {
        std::sort(unnamed.begin(), unnamed.end());
        // Relies on affected being in id order, as inplace_merge needs both halves sorted. With 2,
        // 5 named and 3, 5 unnamed, the list is 2, 5, 3, 5, merges from index 2 into 2, 3, 5, 5
        // and ends as 2, 3, 5.
        const auto named = static_cast<std::ptrdiff_t>(changed.size());
        changed.insert(changed.end(), unnamed.begin(), unnamed.end());
        std::inplace_merge(changed.begin(), changed.begin() + named, changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    }
    if (animating) {
        // While the change animates, just newly visible layers are added; the regular visibility
        // pass waits for the end. The block is set before the commit so that it belongs to this
        // transaction, and it copies the ids because the local list is gone by then.
        LayerTransaction::setCompletionBlock(onView([everything, changed](CanvasView& view) {
            if (everything)
                view.updateVisible();
            else
                view.updateVisible(changed);
        }));
    }
    LayerTransaction::commit();
    ItemLayer::allowsAnimation = false;

    if (animating)
        addLayersForNewlyVisible();
    else if (everything)
        updateVisible();
    else
        updateVisible(changed);
    if (everything) {
        refreshTitleSpace();
        updateConnectors();
    } else {
        std::vector<ChangedItem> lookedUp;
        // The unnamed ids are missing from affected, so the merged list is looked up again;
        // without any, affected is reused as it is.
        if (!unnamed.empty()) lookedUp = changedItems(document, changed);
        const std::vector<ChangedItem>& changedNow = unnamed.empty() ? affected : lookedUp;
        refreshTitleSpace(changedNow);
        updateConnectors(changedNow);
    }
    if (overview_.wantsRender()) renderOverview();
}

void CanvasView::highlightChanged() {
    auto board = controller_.lock();
    if (!board) return;
    const auto& highlight = board->highlight();
    {
        QuietTransaction quiet;
        // Cards in a running transition are skipped: they must stay at opacity 0 under the moving
        // picture, and finishTransition applies the current highlight to them.
        for (auto& [id, layer] : layers_)
            if (layer->kind == ItemKind::file && !transitions_.cardInFlight(id))
                layer->setOpacity(!highlight || highlight->count(id) ? 1.0 : kDimmedOpacity);
    }
    overview_.markDirty();
    if (overview_.isOn()) renderOverview();
}

// Rebinds the live layers even though no item changed, for information that comes from outside the
// document. A palette change uses it too, as binding again follows applyPalette there.
void CanvasView::refreshFileInfo() {
    auto board = controller_.lock();
    if (!board) return;
    {
        QuietTransaction quiet;
        for (auto& [id, layer] : layers_)
            if (const CanvasItem* item = board->document().find(id)) bind(layer, *item);
    }
    requestThumbnails();
    overview_.markDirty();
    if (overview_.isOn()) renderOverview();
    updateConnectors();
}

}  // namespace tesselwick
