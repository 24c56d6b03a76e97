/*
 * Works out where the panel sits at the right of the pointer's screen, and answers whether a point
 * touches a right screen edge. The frame is computed afresh on each call from the pointer, the
 * screens and the open board, so show() asks for it when the Shelf opens.
 */
#include <algorithm>

#include "Canvas/ScreenEdge.h"
#include "Model/BoardController.h"
#include "Shelf/Model/ShelfController.h"

namespace tesselwick {

// Counts 3 even without a board, so the height formula has a base.
int ShelfController::rows() const {
    auto board = services_.currentBoard ? services_.currentBoard() : nullptr;
    if (!board) return 3;
    return static_cast<int>(board->record.get().sources.size() + board->groups().size()) + 3;
}

Rect ShelfController::dockedFrame() const {
    Rect current = panel_ ? panel_->frame() : Rect{};
    if (!services_.screens) return current;
    Point pointer = services_.screens->pointer();
    std::optional<Screens::Screen> screen;
    for (const Screens::Screen& each : services_.screens->screens()) {
        if (each.frame.contains(pointer)) {
            screen = each;
            break;
        }
    }
    if (!screen) screen = services_.screens->mainScreen();
    if (!screen) return current;
    const Rect& visible = screen->visibleFrame;
    double wanted = rows() * 46.0 + 90;
    // Three rows want 3 * 46 + 90 = 228 and get 300; ten want 550 and get 520. The screen's 60%
    // also caps the minimum: 400 visible gives 240.
    double height = std::min({std::max(wanted, 300.0), 520.0, 0.6 * visible.height()});
    double x = visible.maxX() - kWidth - 6;
    // y grows down: the bottom margin first, so the top margin wins on a short screen.
    double y = pointer.y - height / 2;
    y = std::min(y, visible.maxY() - height - 8);
    y = std::max(y, visible.minY() + 8);
    return Rect(x, y, kWidth, height);
}

bool ShelfController::isAtRightEdge(Point point) const {
    if (!services_.screens) return false;
    std::vector<Rect> frames;
    for (const Screens::Screen& screen : services_.screens->screens()) frames.push_back(screen.frame);
    return ScreenEdge::isAtRightEdge(point, frames, kEdgeTolerance);
}

}  // namespace tesselwick
