#pragma once

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace tesselwick {

class BoardController;

// The views later work hangs into the window. Each factory makes its widget
// with the given parent; an unset one puts nothing there.
struct WindowPieces {
    using BoardPiece = std::function<QWidget*(const std::shared_ptr<BoardController>& board, QWidget* parent)>;
    using BoardSheet = std::function<QDialog*(const std::shared_ptr<BoardController>& board, QWidget* parent)>;

    BoardPiece searchResultsPanel;  // top right of the board, while the search-panel rule holds
    BoardPiece guideGlow;           // over the whole board, under the overlays
    BoardPiece emptyBoard;          // centred, while the board has no cards and no folders
    BoardPiece guideCard;           // above the zoom control
    BoardPiece libraryRows;         // top of the sidebar
    BoardPiece boardSections;       // below the Boards section

    std::function<QDialog*(QWidget* parent)> quickSwitcher;  // while AppModel::showQuickSwitcher
    BoardSheet aiSortRules;                                   // while BoardController::showAISortRules
    BoardSheet history;                                       // while BoardController::showHistory

    // Staggers a sidebar part's appearance during the opening animation.
    std::function<void(QWidget* part, int index)> introReveal;
    // Called each time the main window is shown.
    std::function<void(QWidget* window)> windowShown;
};

}  // namespace tesselwick
