/*
 * Carries out menu commands by passing them to the open board's controller, its canvas, the model,
 * the settings, the shelf or the workspace. Nothing is cached between commands: each one that
 * needs the board asks the model for it again, so it acts on whichever board is open at that
 * moment. Commands on the selection read it from the controller when they run.
 */
#include "Model/AppCommandActions.h"

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/BoardController.h"
#include "Model/CanvasPort.h"
#include "Model/ShelfPort.h"
#include "Model/Workspace.h"
#include "Model/ZoomedCamera.h"

namespace tesselwick {

// Returns a shared pointer by value, so the controller stays alive for the rest of a command even
// if that command makes the model let go of it.
std::shared_ptr<BoardController> AppCommandActions::board() const { return services_.model.current.get(); }

void AppCommandActions::newBoard() { services_.model.createBoard(kNewBoardName, {}); }

bool AppCommandActions::canAddFolder() const { return board() != nullptr; }

void AppCommandActions::addFolder() {
    // Checked before the chooser too, so the user is not asked for folders that have no board to
    // go to.
    if (!board()) return;
    const auto folders = services_.model.chooseFolders(std::nullopt, kAddFolderPrompt);
    // The chooser runs its own loop: the board may have changed meanwhile.
    if (folders.empty()) return;
    // Asks for the board again instead of reusing the first answer, and reads the subfolder
    // setting only now, after the choice.
    if (auto open = board()) open->addSources(folders, services_.settings.includeSubfoldersByDefault.get());
}

void AppCommandActions::goToBoard() { services_.model.showQuickSwitcher.set(true); }

void AppCommandActions::setAppearance(AppAppearance appearance) { services_.settings.appearance.set(appearance); }

void AppCommandActions::welcomeTour() {
    if (services_.welcomeTour) services_.welcomeTour(board());
}

void AppCommandActions::selectTool(CanvasTool tool) {
    if (auto open = board()) open->chooseTool(tool);
}

void AppCommandActions::zoomBy(double factor) {
    // The canvas is a separate condition: a board can be open without one, and then there is no
    // camera to change.
    auto open = board();
    auto canvas = open ? open->canvas() : nullptr;
    if (!canvas) return;
    // The factor multiplies the current zoom, and the menu's two factors cancel out: 1.25 × 0.8 =
    // 1. An empty result leaves the camera as it was.
    if (auto camera = zoomedCamera(canvas->camera(), canvas->viewBounds().size, factor)) canvas->setCamera(*camera, true);
}

void AppCommandActions::zoomToFit() {
    if (auto open = board())
        if (auto canvas = open->canvas()) canvas->zoomToFit(true);
}

void AppCommandActions::openSelection() {
    if (auto open = board()) open->open(open->selection());
}

void AppCommandActions::revealSelection() {
    auto open = board();
    if (!open || !services_.workspace) return;
    const auto paths = open->fileURLs(open->selection());
    // A selection may yield no file paths, and the workspace is then not called.
    if (!paths.empty()) services_.workspace->reveal(paths);
}

void AppCommandActions::findSimilar() {
    auto open = board();
    // Needs exactly one selected item; the size check also makes it valid to dereference begin().
    if (open && open->selection().size() == 1) open->findSimilar(*open->selection().begin());
}

void AppCommandActions::pinToShelf() {
    auto open = board();
    if (open && services_.shelf) services_.shelf->pin(open->fileURLs(open->selection()));
}

void AppCommandActions::toggleShelf() {
    if (services_.shelf) services_.shelf->toggle();
}

void AppCommandActions::moveSelectionToTrash() {
    if (auto open = board()) open->moveToTrash(open->selection());
}

void AppCommandActions::groupIntoRegion() {
    if (auto open = board()) open->groupSelection();
}

void AppCommandActions::toggleCollapse() {
    if (auto open = board()) open->toggleCollapse();
}

void AppCommandActions::showHistory() {
    if (auto open = board()) open->openHistory();
}

void AppCommandActions::bringToFront() {
    if (auto open = board()) open->bringToFront();
}

void AppCommandActions::align(Alignment alignment) {
    if (auto open = board()) open->align(alignment);
}

void AppCommandActions::distribute(DistributeAxis axis) {
    if (auto open = board()) open->distribute(axis);
}

void AppCommandActions::layOutBy(LayoutStrategy strategy) {
    if (auto open = board()) open->organize(strategy);
}

// Shares the path of the similarity entry in the layout list, so both commands give the same
// arrangement.
void AppCommandActions::organizeByMap() { layOutBy(LayoutStrategy::similarity); }

void AppCommandActions::sortInbox() {
    if (auto open = board()) open->sortInbox(false);
}

}  // namespace tesselwick
