/*
 * Joins the action wheel to the canvas and passes modifier key changes to the gestures. Pointer
 * handlers drive wheels_ through WheelPort, while WheelHost is the way back, offering the board,
 * camera, layers and a few actions of the view. Key events are corrected in modifierKeyEvent
 * before they reach gestures_.
 */
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>

#include "Canvas/CanvasView.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

// The canvas's own wheel behind the pointer handlers' port.
class CanvasView::WheelPort final : public ActionWheelPort {
public:
    // The port is handed out as a shared pointer and can outlive the view, so it keeps a QPointer
    // and checks it on each call. With the view gone, open reports false and the hovered action is
    // empty.
    explicit WheelPort(CanvasView& view) : view_(&view) {}

    bool open(const IDSet& ids, Point at, bool tools, Point grabbedAt) override {
        return view_ && view_->wheels_.present(ids, at, tools, grabbedAt);
    }
    void track(Point at) override {
        if (view_) view_->wheels_.track(at);
    }
    void placeGhost(Point at) override {
        if (view_) view_->wheels_.placeGhost(at);
    }
    std::function<void()> takeHoveredAction() override { return view_ ? view_->wheels_.hoveredAction() : nullptr; }
    void close() override {
        if (view_) view_->wheels_.dismiss();
    }

private:
    QPointer<CanvasView> view_;
};

class CanvasView::WheelHost final : public CanvasWheelHost {
public:
    explicit WheelHost(CanvasView& view) : view_(view) {}

    std::shared_ptr<BoardController> board() const override { return view_.controller_.lock(); }
    QWidget& canvasWidget() override { return view_; }
    const Camera& camera() const override { return view_.camera(); }
    QMargins safeAreaInsets() const override { return view_.safeAreaInsets_; }
    Layer::Ref rootLayer() const override { return view_.rootLayer(); }
    TitleSpace titleSpace(const CanvasItem& group) const override { return view_.currentTitleSpace(group); }
    // An item without a live layer gives a null image.
    QImage shownImage(const UUID& id) const override {
        auto live = view_.layers_.find(id);
        return live != view_.layers_.end() ? qImage(live->second->currentImage()) : QImage();
    }
    bool reduceMotion() const override { return view_.reduceMotion(); }
    bool mediaEngineAvailable() const override { return view_.settings_.mediaEngineAvailable(); }
    // A false result from the settings hook falls back to the canvas's own quick look.
    void quickLook() override {
        if (!view_.settings_.runWheelQuickLook()) view_.quickLookSelection();
    }
    void focusToolbarSearch() override { view_.focusToolbarSearch(); }
    void cancelGridDrag() override { view_.gestures_.cancelGridDrag(); }

private:
    CanvasView& view_;
};

std::shared_ptr<ActionWheelPort> CanvasView::makeWheelPort() { return std::make_shared<WheelPort>(*this); }

std::unique_ptr<CanvasWheelHost> CanvasView::makeWheelHost() { return std::make_unique<WheelHost>(*this); }

std::vector<WheelItem> CanvasView::conversionItems(const std::vector<CanvasItem>& files, bool tools) {
    return wheels_.conversionItems(files, tools);
}

std::vector<WheelItem> CanvasView::groupItems(const CanvasItem& group, const std::vector<CanvasItem>& files) {
    return wheels_.groupItems(group, files);
}

void CanvasView::showColorMenu(const UUID& id) { wheels_.showColorMenu(id); }

void CanvasView::flagsChanged(Qt::KeyboardModifiers modifiers, Point location) {
    gestures_.flagsChanged(modifiers, location);
}

// Returns true just for Shift and Alt, after passing the corrected modifiers on; other keys are
// left to the caller.
bool CanvasView::modifierKeyEvent(const QKeyEvent& event) {
    const bool shiftKey = event.key() == Qt::Key_Shift;
    // X11 keymaps give the Alt key its Meta symbol while Shift is held, and the
    // press carries the state from before it; the Alt modifier follows either way.
    const bool altKey = event.key() == Qt::Key_Alt ||
                        (event.key() == Qt::Key_Meta && event.modifiers().testFlag(Qt::ShiftModifier));
    if (!shiftKey && !altKey) return false;
    // A modifier's own press or release may not show in the event's flags yet.
    const bool down = event.type() == QEvent::KeyPress;
    Qt::KeyboardModifiers modifiers = event.modifiers();
    // Sets or clears just the key's own flag: releasing Shift while Control is held gives Control
    // alone, even if the event still lists Shift.
    modifiers.setFlag(shiftKey ? Qt::ShiftModifier : Qt::AltModifier, down);
    // A key event carries no pointer position, so the cursor's global one is mapped into the view.
    const QPointF pointer = mapFromGlobal(QPointF(QCursor::pos()));
    flagsChanged(modifiers, {pointer.x(), pointer.y()});
    return true;
}

void CanvasView::focusToolbarSearch() {
    QWidget* top = window();
    if (!top) return;
    // Focus is set in a posted task, and the field may be deleted before that runs; the QPointer
    // then turns null.
    QPointer<QLineEdit> field = top->findChild<QLineEdit*>(QStringLiteral("boardSearchField"));
    if (!field) return;
    services_.loop->post([field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace tesselwick
