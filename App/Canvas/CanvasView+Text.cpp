/*
 * Links the canvas with its text editor in both directions. The view forwards editing calls to
 * text_, and TextHost gives the editing side a narrow way back to the board, the camera and the
 * view's rebinding.
 */
#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

class CanvasView::TextHost final : public CanvasTextHost {
public:
    explicit TextHost(CanvasView& view) : view_(view) {}

    // Locked anew on each call, so the result is null once the controller is gone.
    std::shared_ptr<BoardController> board() const override { return view_.controller_.lock(); }
    QWidget& canvasWidget() override { return view_; }
    const Camera& camera() const override { return view_.camera(); }
    TitleSpace titleSpace(const CanvasItem& group) const override { return view_.currentTitleSpace(group); }
    void rebindQuietly(const UUID& id) override { view_.rebindQuietly(id); }
    void reconfigureAll() override { view_.reconfigureAll(); }

private:
    CanvasView& view_;
};

std::unique_ptr<CanvasTextHost> CanvasView::makeTextHost() { return std::make_unique<TextHost>(*this); }

void CanvasView::beginEditingText(const UUID& id) { text_.begin(id); }

void CanvasView::endTextEditing() { text_.end(); }

void CanvasView::positionEditor() { text_.position(); }

bool CanvasView::performKeyEquivalent(QKeyEvent& event) { return text_.performKeyEquivalent(event); }

// Binds a live layer to the document's current item without animating. Nothing happens if the
// board, the layer or the item is gone.
void CanvasView::rebindQuietly(const UUID& id) {
    auto board = controller_.lock();
    auto found = layers_.find(id);
    if (!board || found == layers_.end()) return;
    const CanvasItem* item = board->document().find(id);
    if (!item) return;
    QuietTransaction quiet;
    bind(found->second, *item);
}

}  // namespace tesselwick
