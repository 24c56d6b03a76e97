/*
 * Runs edits on the current selection: aligning, distributing and bringing to the front. Each
 * method passes a name and a body to perform, which keeps the preview and then runs the body in a
 * recorded document transaction. The bodies use selection_ by reference while perform is still
 * running.
 */
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

// The change callback counts, redraws and schedules the save; these only edit.
void BoardController::perform(const std::string& name, const BoardDocument::EditBody& change) {
    // Comes before the transaction, so callers of perform need not do it themselves.
    keepPreview();
    document_.perform(name, true, change);
}

void BoardController::align(Alignment alignment) {
    perform(std::string(BoardControllerTexts::align),
            [&](Transaction& transaction) { document_.align(selection_, alignment, transaction); });
}

void BoardController::distribute(DistributeAxis axis) {
    perform(std::string(BoardControllerTexts::distribute),
            [&](Transaction& transaction) { document_.distribute(selection_, axis, transaction); });
}

void BoardController::bringToFront() {
    perform(std::string(BoardControllerTexts::bringToFront),
            [&](Transaction& transaction) { document_.bringToFront(selection_, transaction); });
}

}  // namespace tesselwick
