/*
 * Maps each guide step, and the finale after them, to the symbol and texts its card shows.
 */
#include "Welcome/GuideStepContent.h"

#include "Welcome/WelcomeTexts.h"

namespace tesselwick {

// The result holds plain pointers to constant text, so it is cheap to copy and owns nothing.
GuideStepContent GuideStepContent::of(GuideStep step) {
    switch (step) {
    case GuideStep::addFolder:
        return {"folder.badge.plus", "Add your first folder", "Its files become cards on this board", "Add Folder"};
    case GuideStep::arrange:
        return {"square.grid.2x2", "Arrange into groups", "Sort every card by kind in one click", "Arrange"};
    case GuideStep::convert:
        return {"arrow.triangle.2.circlepath", "Convert with a flick", "Hold Shift while dragging a card", "Got It"};
    case GuideStep::shelf:
        return {"sidebar.right", "Keep files at hand", "The Shelf slides out at the screen's edge", "Open Shelf"};
    case GuideStep::search:
        return {"magnifyingglass", "Find anything", "By name, text inside, or meaning", "Search"};
    }
    // Reached only for a value that none of the cases names; a new step needs its own case or it
    // shows the finale.
    return finale();
}

// The action is null here, so check it before making a string or a button from it.
GuideStepContent GuideStepContent::finale() {
    return {"checkmark", WelcomeTexts::kFinaleTitle, WelcomeTexts::kFinaleDetail, nullptr};
}

}  // namespace tesselwick
