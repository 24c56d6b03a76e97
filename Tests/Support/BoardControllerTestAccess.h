#pragma once

#include <string>
#include <utility>

#include "Model/BoardController.h"

namespace tesselwick {

// Edits below the controller's commands, for the few fixtures no command can
// set up: changes that stay out of the history (as a rescan's do), edits and
// undos that leave a pending preview alone, and a change the change hook
// does not hear of.
class BoardControllerTestAccess {
public:
    static Edit performInDocument(BoardController& controller, std::string name, bool undoable,
                                  const BoardDocument::EditBody& body) {
        return controller.document_.perform(std::move(name), undoable, body);
    }
    static void undoInDocument(BoardController& controller) { controller.document_.undo(); }
    static bool tidyGridRegions(BoardController& controller) { return controller.document_.tidyGridRegions(); }
    // As after the sizes were normalised: only what changes from here on is queued.
    static void markSizesChecked(BoardController& controller) { controller.fileInfos_.sizesChecked(); }
    // An unrecorded edit applied with the change hook removed, which is put back after.
    static Edit performUnheard(BoardController& controller, std::string name, const BoardDocument::EditBody& body) {
        BoardDocument& document = controller.document_;
        BoardDocument::ChangeCallback hook = document.onChange();
        document.setOnChange({});
        Edit edit = document.perform(std::move(name), false, body);
        document.setOnChange(std::move(hook));
        return edit;
    }
    // The agents' move, undoable, with the change hook held back: the notice it would have heard.
    static ChangeNotice moveCardsUnheard(BoardController& controller, const std::vector<UUID>& ids,
                                                     const UUID& target) {
        BoardDocument& document = controller.document_;
        BoardDocument::ChangeCallback hook = document.onChange();
        ChangeNotice heard;
        document.setOnChange([&heard](const ChangeNotice& changed) { heard = changed; });
        document.moveCards(ids, target, "Move");
        document.setOnChange(std::move(hook));
        return heard;
    }
};

}  // namespace tesselwick
