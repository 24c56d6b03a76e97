#pragma once

namespace tesselwick {

class AppModel;
struct WindowPieces;

// Fills the window's sheets: the board switcher (quickSwitcher), the AI
// sorting rules (aiSortRules) and the arrangement history (history), each a
// new dialog per presentation over `app`, which must outlive the window.
void installSheetPieces(WindowPieces& pieces, AppModel& app);

}  // namespace tesselwick
