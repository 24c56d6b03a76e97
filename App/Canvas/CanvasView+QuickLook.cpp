/*
 * Shows the selected file cards in the shared preview panel. One call toggles the panel; when the
 * view gains control it becomes the panel's data source and delegate, and it steps back when
 * control ends. The list is not stored but rebuilt from the selection on each request, so an index
 * means a place in the current reading order. After a change, reloadPreview makes the panel ask
 * again.
 */
#include <QKeyEvent>
#include <algorithm>

#include "Canvas/CanvasView.h"
#include "System/PreviewPanel.h"

namespace tesselwick {

// Items that neither reads before the other are ordered by id. std::sort does not keep the order
// of equals, and without this tie-break the same index could name different cards in two
// successive calls.
void CanvasView::sortInReadingOrder(std::vector<const CanvasItem*>& items) {
    std::sort(items.begin(), items.end(), [](const CanvasItem* a, const CanvasItem* b) {
        if (BoardDocument::readsBefore(*a, *b)) return true;
        if (BoardDocument::readsBefore(*b, *a)) return false;
        return a->id < b->id;
    });
}

std::vector<CanvasItem> CanvasView::selectedItems() const {
    std::vector<const CanvasItem*> found;
    auto board = controller.lock();
    if (!board) return {};
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id)) found.push_back(item);
    sortInReadingOrder(found);
    std::vector<CanvasItem> items;
    items.reserve(found.size());
    for (const CanvasItem* item : found) items.push_back(*item);
    return items;
}

// A file item without a path keeps its place in the list; previewItem then answers nothing for
// that index, and the count and the other indexes still agree.
std::vector<UUID> CanvasView::quickLookItems() const {
    std::vector<UUID> ids;
    auto board = controller.lock();
    if (!board) return ids;
    std::vector<const CanvasItem*> cards;
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id); item && item->kind == ItemKind::file)
            cards.push_back(item);
    sortInReadingOrder(cards);
    ids.reserve(cards.size());
    for (const CanvasItem* card : cards) ids.push_back(card->id);
    return ids;
}

void CanvasView::quickLookSelection() {
    PreviewPanel& panel = PreviewPanel::shared();
    // A visible panel is closed whatever is selected; the selection matters only for opening.
    if (panel.isVisible()) {
        panel.orderOut();
        return;
    }
    if (quickLookItems().empty()) return;
    panel.makeKeyAndOrderFront(this);
}

void CanvasView::reloadPreview() {
    // Asks for an existing panel rather than the shared one and accepts that there may be none. A
    // panel controlled by something else is left alone.
    PreviewPanel* panel = PreviewPanel::existing();
    if (panel && panel->isVisible() && panel->currentController() == this) panel->reloadData();
}

bool CanvasView::acceptsPreviewPanelControl(PreviewPanel&) { return true; }

void CanvasView::beginPreviewPanelControl(PreviewPanel& panel) {
    panel.setDataSource(this);
    panel.setDelegate(this);
}

// Clears both pointers so that the panel does not go on calling a view that no longer controls it.
void CanvasView::endPreviewPanelControl(PreviewPanel& panel) {
    panel.setDataSource(nullptr);
    panel.setDelegate(nullptr);
}

int CanvasView::numberOfPreviewItems(PreviewPanel&) { return static_cast<int>(quickLookItems().size()); }

std::optional<std::string> CanvasView::previewItem(PreviewPanel&, int index) {
    const std::vector<UUID> ids = quickLookItems();
    // The selection may have shrunk since the panel asked for the count. With two cards left,
    // index 2 gives nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return std::nullopt;
    auto board = controller.lock();
    if (!board) return std::nullopt;
    const CanvasItem* item = board->document().find(ids[static_cast<std::size_t>(index)]);
    if (!item || !item->path) return std::nullopt;
    return item->path;
}

// Finds the card by its path and gives its rectangle in global coordinates, or an empty one if
// there is no such card or the view is not showing. The frame goes from world to view to screen: a
// card 50 wide at zoom 2 comes out 100 wide.
QRect CanvasView::sourceFrameOnScreen(PreviewPanel&, const std::optional<std::string>& path) {
    auto board = controller.lock();
    if (!path || !board || !window() || !isVisible()) return {};
    const BoardDocument& document = board->document();
    auto found = document.itemByPath().find(*path);
    if (found == document.itemByPath().end()) return {};
    const CanvasItem* item = document.find(found->second);
    if (!item) return {};
    const Rect frame = camera.toView(item->frame);
    const QPoint topLeft = mapToGlobal(QPointF(frame.origin.x, frame.origin.y)).toPoint();
    return QRect(topLeft, QSize(static_cast<int>(std::lround(frame.size.width)),
                                static_cast<int>(std::lround(frame.size.height))));
}

// Space closes the panel, matching the toggle in quickLookSelection. Other keys and key releases
// return false, meaning they were not handled here.
bool CanvasView::handle(PreviewPanel& panel, QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Space) return false;
    panel.orderOut();
    return true;
}

}  // namespace tesselwick
