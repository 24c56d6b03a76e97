/*
 * Feeds the preview panel from the canvas's selection. The object registers itself with the view
 * for its lifetime, and serves as the panel's data source and delegate between the begin and end
 * calls. No list is stored: the count and each item are worked out afresh from the board, so an
 * index refers to the selection at the time of that call.
 */
#include "Canvas/CanvasQuickLook.h"

#include <QKeyEvent>
#include <cmath>

#include "Canvas/CanvasView.h"
#include "Canvas/ReadingOrder.h"

namespace tesselwick {

CanvasQuickLook::CanvasQuickLook(CanvasView& view) : view_(view) { PreviewPanel::setController(view_, this); }

CanvasQuickLook::~CanvasQuickLook() {
    PreviewPanel::setController(view_, nullptr);
    // The panel may hold pointers to this object, so an existing one must drop them before it is
    // destroyed.
    if (PreviewPanel* panel = PreviewPanel::existing()) panel->forget(this);
}

std::vector<UUID> CanvasQuickLook::items() const {
    std::vector<UUID> ids;
    auto board = view_.controller().lock();
    if (!board) return ids;
    std::vector<const CanvasItem*> cards;
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id); item && item->kind == ItemKind::file)
            cards.push_back(item);
    // The selection is a set of ids, so sorting is what gives the panel's indexes their meaning.
    sortInReadingOrder(cards);
    ids.reserve(cards.size());
    for (const CanvasItem* card : cards) ids.push_back(card->id);
    return ids;
}

void CanvasQuickLook::toggle() {
    PreviewPanel& panel = PreviewPanel::shared();
    if (panel.isVisible()) {
        panel.orderOut();
        return;
    }
    // With no file card selected the panel stays closed.
    if (items().empty()) return;
    panel.makeKeyAndOrderFront(this);
}

void CanvasQuickLook::reload() {
    PreviewPanel* panel = PreviewPanel::existing();
    // A panel driven by another controller is left alone.
    if (panel && panel->isVisible() && panel->currentController() == this) panel->reloadData();
}

bool CanvasQuickLook::acceptsPreviewPanelControl(PreviewPanel&) { return true; }

void CanvasQuickLook::beginPreviewPanelControl(PreviewPanel& panel) {
    panel.setDataSource(this);
    panel.setDelegate(this);
}

void CanvasQuickLook::endPreviewPanelControl(PreviewPanel& panel) {
    panel.setDataSource(nullptr);
    panel.setDelegate(nullptr);
}

QWidget* CanvasQuickLook::previewPanelWidget() const { return &view_; }

int CanvasQuickLook::numberOfPreviewItems(PreviewPanel&) { return static_cast<int>(items().size()); }

std::optional<std::string> CanvasQuickLook::previewItem(PreviewPanel&, int index) {
    const std::vector<UUID> ids = items();
    // The selection can shrink after the panel asked for the count, so a stale index yields no
    // item. A card without a path yields none either, though it is counted.
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return std::nullopt;
    auto board = view_.controller().lock();
    if (!board) return std::nullopt;
    const CanvasItem* item = board->document().find(ids[static_cast<std::size_t>(index)]);
    if (!item || !item->path) return std::nullopt;
    return item->path;
}

// Finds the card by path and maps its frame from board to view to screen coordinates. An empty
// rectangle means there is no place to show, as when the view is hidden or the path is not on the
// board.
QRect CanvasQuickLook::sourceFrameOnScreen(PreviewPanel&, const std::optional<std::string>& path) {
    auto board = view_.controller().lock();
    if (!path || !board || !view_.window() || !view_.isVisible()) return {};
    const BoardDocument& document = board->document();
    auto found = document.itemByPath().find(*path);
    if (found == document.itemByPath().end()) return {};
    const CanvasItem* item = document.find(found->second);
    if (!item) return {};
    const Rect frame = view_.camera().toView(item->frame);
    const QPoint topLeft = view_.mapToGlobal(QPointF(frame.origin.x, frame.origin.y)).toPoint();
    return QRect(topLeft, QSize(static_cast<int>(std::lround(frame.size.width)),
                                static_cast<int>(std::lround(frame.size.height))));
}

// Space closes the panel; other events are reported as unhandled.
bool CanvasQuickLook::handle(PreviewPanel& panel, QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Space) return false;
    panel.orderOut();
    return true;
}

}  // namespace tesselwick
