#pragma once

#include <memory>

namespace tesselwick {

class AppModel;
class AppSettings;
class BoardController;

// The add-folder steps: asks for folders ("Add to Board") and adds the chosen
// ones to the board, each with subfolders as the setting says. The chooser
// runs a nested event loop: nothing is added to a board that is gone or no
// longer the open one by then.
void addFolder(AppModel& app, const AppSettings& settings, const std::weak_ptr<BoardController>& board);

}  // namespace tesselwick
