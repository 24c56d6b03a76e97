/*
 * Joins the view's key events and edit commands to a separate key handler, keys_. The handler
 * reaches the view through a host object that forwards each request, and the view passes events
 * and commands the other way. Keys the handler declines go on to the base class. The selection is
 * handed out as copies in reading order.
 */
#include <QKeyEvent>

#include "Canvas/CanvasView.h"
#include "Canvas/ReadingOrder.h"

namespace tesselwick {

// As a nested class it may use the view's non-public members. It holds a plain reference, so the
// view must outlive it.
class CanvasView::KeyHost final : public CanvasKeyHost {
public:
    explicit KeyHost(CanvasView& view) : view_(view) {}

    std::shared_ptr<BoardController> board() const override { return view_.controller_.lock(); }
    bool spaceHeld() const override { return view_.pointer_.spaceHeld(); }
    void setSpaceHeld(bool held) override { view_.pointer_.setSpaceHeld(held); }
    bool spaceUsedForPan() const override { return view_.pointer_.spaceUsedForPan(); }
    void setSpaceUsedForPan(bool used) override { view_.pointer_.setSpaceUsedForPan(used); }
    void setCursorShape(Qt::CursorShape shape) override { view_.setCursor(shape); }
    void beginEditingText(const UUID& id) override { view_.beginEditingText(id); }
    void endTextEditing() override { view_.endTextEditing(); }
    void quickLookSelection() override { view_.quickLookSelection(); }
    std::vector<CanvasItem> selectedItems() const override { return view_.selectedItems(); }
    Point pasteTarget() const override {
        const Size size = view_.viewSize();
        // Pastes at the last known pointer position. If there is none, the middle of the view is
        // used: 800 by 600 gives view point (400, 300), turned into world coordinates.
        return view_.pointer_.lastWorld().value_or(view_.camera().toWorld({size.width / 2, size.height / 2}));
    }

private:
    CanvasView& view_;
};

std::unique_ptr<CanvasKeyHost> CanvasView::makeKeyHost() { return std::make_unique<KeyHost>(*this); }

// Sorts pointers and copies the items only afterwards, so the result stays valid when the document
// changes. Selected ids that the document no longer knows are dropped.
std::vector<CanvasItem> CanvasView::selectedItems() const {
    std::vector<const CanvasItem*> found;
    auto board = controller_.lock();
    if (!board) return {};
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id)) found.push_back(item);
    sortInReadingOrder(found);
    std::vector<CanvasItem> items;
    items.reserve(found.size());
    for (const CanvasItem* item : found) items.push_back(*item);
    return items;
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (keys_.keyPress(*event))
        event->accept();
    else
        LayerView::keyPressEvent(event);
}

void CanvasView::keyReleaseEvent(QKeyEvent* event) {
    // X11 sends a release before every repeated press while the key is held.
    if (keys_.keyRelease(*event))
        event->accept();
    else
        LayerView::keyReleaseEvent(event);
}

void CanvasView::perform(EditCommand command) { keys_.perform(command); }

CanvasView::CommandState CanvasView::validate(EditCommand command) const { return keys_.validate(command); }

void CanvasView::copy() { keys_.copy(); }

void CanvasView::paste() { keys_.paste(); }

}  // namespace tesselwick
