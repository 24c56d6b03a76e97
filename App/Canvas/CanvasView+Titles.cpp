/*
 * Works out the room group titles take at the current zoom and refreshes it on the live layers,
 * with following_.titleSpaces carried from one refresh to the next.
 */
#include "Canvas/CanvasView.h"

namespace tesselwick {

TitleSpace CanvasView::titleSpace(const CanvasItem& group) const {
    auto board = controller_.lock();
    return TitleSpaces::titleSpace(board ? &board->document() : nullptr, group, camera().zoom);
}

void CanvasView::refreshTitleSpace() {
    auto board = controller_.lock();
    if (!board) return;
    TitleSpaces::refreshTitleSpace(layers_.live(), board->document(), camera().zoom, following_.titleSpaces);
}

// Limits the work to the groups touchedBy derives from the changes, which holds only while the
// stored measurements belong to the current zoom.
void CanvasView::refreshTitleSpace(const std::vector<ChangedItem>& changed) {
    auto board = controller_.lock();
    if (!board) return;
    // Measured at another zoom, any group's room may be out of date.
    if (!following_.titleSpaces.isCurrentAt(camera().zoom)) return refreshTitleSpace();
    const BoardDocument& document = board->document();
    TitleSpaces::refreshTitleSpace(layers_.live(), document, camera().zoom, following_.titleSpaces,
                                   following_.titleSpaces.touchedBy(document, changed));
}

}  // namespace tesselwick
