#pragma once

#include <functional>
#include <memory>

#include "Views/WindowPieces.h"

namespace tesselwick {

class BoardController;
class Defaults;
class MainLoop;
class ShelfPort;
class ThumbnailProvider;
class Workspace;

// What the sidebar's library rows and board sections and the search results
// panel need from the app.
struct SidebarSearchServices {
    // The "Add Folder…" row's action; none: the row does nothing.
    std::function<void(const std::weak_ptr<BoardController>&)> addFolder;
    std::shared_ptr<Defaults> defaults;             // the sections' fold flags
    std::shared_ptr<MainLoop> loop;                 // the fold springs
    std::shared_ptr<ThumbnailProvider> thumbnails;  // the results' file icons
    // The Shelf row's; none: the board's own, else a Shelf that never shows.
    std::shared_ptr<ShelfPort> shelf;
    // Reveals folders; none: the board's own workspace.
    std::shared_ptr<Workspace> workspace;
};

// Sets the library rows, board sections and search results panel of the
// window's pieces. The board sections take `pieces.introReveal` as it is now.
void installSidebarSearchPieces(WindowPieces& pieces, SidebarSearchServices services);

}  // namespace tesselwick
