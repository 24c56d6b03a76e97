/*
 * Fills the factories for the library rows, board sections and search results. Each lambda keeps
 * its own copies of the services it needs, so it still works after this call has returned.
 */
#include "Views/SidebarSearchPieces.h"

#include "Model/BoardController.h"
#include "Views/BoardSections.h"
#include "Views/LibraryRows.h"
#include "Views/SearchResultsPanel.h"

namespace tesselwick {

void installSidebarSearchPieces(WindowPieces& pieces, SidebarSearchServices services) {
    pieces.libraryRows = [shelf = services.shelf](const std::shared_ptr<BoardController>& board, QWidget* parent) {
        // The fallback is looked up when the rows are made, because only then is the board known.
        return new LibraryRows(board, shelf ? shelf : board->services().shelf, parent);
    };
    BoardSections::Services sections;
    sections.defaults = services.defaults;
    sections.loop = services.loop;
    sections.workspace = services.workspace;
    // Copied here, so introReveal has to be set on the pieces before this call.
    sections.introReveal = pieces.introReveal;
    sections.addFolder = services.addFolder;
    pieces.boardSections = [sections](const std::shared_ptr<BoardController>& board, QWidget* parent) {
        return new BoardSections(board, sections, parent);
    };
    pieces.searchResultsPanel = [thumbnails = services.thumbnails](const std::shared_ptr<BoardController>& board,
                                                                   QWidget* parent) {
        return new SearchResultsPanel(board, thumbnails, parent);
    };
}

}  // namespace tesselwick
