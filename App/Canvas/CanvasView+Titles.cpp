#include "Canvas/CanvasView.h"

namespace tesselwick {

TitleSpace CanvasView::titleSpace(const CanvasItem& group) const {
    auto board = controller_.lock();
    return TitleSpaces::titleSpace(board ? &board->document() : nullptr, group, camera().zoom);
}

void CanvasView::refreshTitleSpace() {
    auto board = controller_.lock();
    if (!board) return;
    TitleSpaces::refreshTitleSpace(layersByID, board->document(), camera().zoom, following.titleSpaces);
}

void CanvasView::refreshTitleSpace(const std::vector<UUID>& changed) {
    auto board = controller_.lock();
    if (!board) return;
    // Measured at another zoom, any group's room may be out of date.
    if (!following.titleSpaces.isCurrentAt(camera().zoom)) return refreshTitleSpace();
    const BoardDocument& document = board->document();
    TitleSpaces::refreshTitleSpace(layersByID, document, camera().zoom, following.titleSpaces,
                                   following.titleSpaces.touchedBy(document, changed));
}

}  // namespace tesselwick
