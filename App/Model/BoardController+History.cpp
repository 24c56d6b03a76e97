/*
 * Puts a stored arrangement back on the board and steps through undo and redo. Restoring loads the
 * arrangement before touching anything, so a failed or empty load returns false and leaves the
 * board alone. After that it sets a checkpoint, applies the arrangement, tidies the grid regions
 * and shows a notice.
 */
#include "Foundation/DateTexts.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

bool BoardController::restore(const BoardSnapshot& snapshot, const std::string& author) {
    std::optional<std::vector<CanvasItem>> arrangement;
    try {
        arrangement = store_->arrangement(snapshot.id);
    } catch (const std::exception&) {
        return false;
    }
    if (!arrangement) return false;

    keepPreview();
    checkpoint(std::string(BoardControllerTexts::beforeRestoring) +
                   DateTexts::dateAndTime(services_.calendar, snapshot.created),
               author);
    if (auto view = canvas()) view->animateNextChange(kChangeAnimation);
    document_.restoreArrangement(*arrangement, std::string(BoardControllerTexts::restoreArrangement));
    document_.tidyGridRegions();
    show(std::string(BoardControllerTexts::restoredFrom) +
         DateTexts::relative(services_.calendar, snapshot.created, services_.loop->date()) +
         std::string(BoardControllerTexts::undoWithShortcut));
    return true;
}

void BoardController::undo() {
    // The preview is dropped here, not kept as it is before an edit.
    organizer_.dropPreview();
    document_.undo();
}

void BoardController::redo() { document_.redo(); }

}  // namespace tesselwick
