#pragma once

#include <functional>
#include <memory>

#include "Canvas/Alignment.h"
#include "Canvas/DistributeAxis.h"
#include "Layout/LayoutStrategy.h"
#include "Model/AppAppearance.h"
#include "Model/CanvasTool.h"

namespace tesselwick {

class AppModel;
class AppSettings;
class BoardController;
class ShelfPort;
class Workspace;

// What the menu bar's items do, without the menus: each acts on the open
// board (and its canvas) and does nothing while that is missing. Main thread only.
class AppCommandActions {
public:
    struct Services {
        AppModel& model;
        AppSettings& settings;
        std::shared_ptr<ShelfPort> shelf;
        std::shared_ptr<Workspace> workspace;
        // Restarts the welcome guide for the open board (or none) and plays the intro.
        std::function<void(const std::shared_ptr<BoardController>&)> welcomeTour;
    };

    static constexpr const char* kNewBoardName = "Untitled Board";
    static constexpr const char* kAddFolderPrompt = "Add to Board";
    static constexpr double kZoomInFactor = 1.25;
    static constexpr double kZoomOutFactor = 0.8;

    explicit AppCommandActions(Services services) : services_(std::move(services)) {}

    // File
    void newBoard();
    bool canAddFolder() const;
    void addFolder();
    void goToBoard();
    // View and Help
    void setAppearance(AppAppearance appearance);
    void welcomeTour();
    // Canvas
    void selectTool(CanvasTool tool);
    // Zooms by `factor` about the view's centre; nothing at a zoom that gives no finite camera.
    void zoomBy(double factor);
    void zoomToFit();
    void openSelection();
    void revealSelection();
    void findSimilar();
    void pinToShelf();
    void toggleShelf();
    void moveSelectionToTrash();
    // Arrange
    void groupIntoRegion();
    void toggleCollapse();
    void showHistory();
    void bringToFront();
    void align(Alignment alignment);
    void distribute(DistributeAxis axis);
    void layOutBy(LayoutStrategy strategy);
    void organizeByMap();
    void sortInbox();

private:
    // The open board's controller, or null.
    std::shared_ptr<BoardController> board() const;

    Services services_;
};

}  // namespace tesselwick
