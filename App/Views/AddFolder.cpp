/*
 * Asks the user for folders and adds the chosen ones to a board that is held only weakly while the
 * chooser is open. An empty choice changes nothing.
 */
#include "Views/AddFolder.h"

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

void addFolder(AppModel& app, const AppSettings& settings, const std::weak_ptr<BoardController>& board) {
    if (board.expired()) return;
    std::vector<std::string> folders = app.chooseFolders(std::nullopt, WindowTexts::kAddToBoard);
    if (folders.empty()) return;
    auto live = board.lock();
    if (!live || app.current.get() != live) return;
    live->addSources(folders, settings.includeSubfoldersByDefault.get());
}

}  // namespace tesselwick
