#include "Canvas/CanvasView.h"

namespace tesselwick {

TitleSpace CanvasView::titleSpace(const CanvasItem& group) const {
    auto board = controller.lock();
    return TitleSpaces::titleSpace(board ? &board->document() : nullptr, group, camera.zoom);
}

void CanvasView::refreshTitleSpace() {
    auto board = controller.lock();
    if (!board) return;
    TitleSpaces::refreshTitleSpace(layersByID, &board->document(), camera.zoom);
}

}  // namespace tesselwick
