#pragma once

#include <string_view>
#include <vector>

#include "Canvas/Alignment.h"
#include "Canvas/DistributeAxis.h"
#include "Layout/LayoutStrategy.h"
#include "Model/AppAppearance.h"
#include "Model/CanvasTool.h"

namespace tesselwick {

// What a menu item does; the Qt menus map each to its action.
enum class AppCommand {
    about,
    checkForUpdates,
    settings,
    quit,
    newBoard,
    addFolder,
    goToBoard,
    closeWindow,
    appearance,
    welcomeTour,
    tool,
    zoomIn,
    zoomOut,
    zoomToFit,
    zoomToSelection,
    actualSize,
    open,
    quickLook,
    reveal,
    findSimilar,
    pinToShelf,
    toggleShelf,
    moveToTrash,
    groupIntoRegion,
    toggleCollapse,
    history,
    bringToFront,
    align,
    distribute,
    layOutBy,
    organizeByMap,
    sortInbox,
    minimize,
};

// One row of a menu: an item, a separator, or a submenu of items.
struct AppMenuItem {
    enum class Kind { item, separator, submenu };
    Kind kind = Kind::item;
    std::string_view title;
    std::string_view shortcut;  // in QKeySequence's portable text; empty for none
    AppCommand command = AppCommand::about;
    // The case the command acts with, for the items made one per case.
    int argument = 0;
    std::vector<AppMenuItem> items;  // of a submenu
};

struct AppMenu {
    std::string_view title;
    std::vector<AppMenuItem> items;
};

// The application's own menus and items, in menu-bar order: "Tesselwick",
// File's board items, View's appearance, "Canvas", "Arrange", Window, Help.
// The main window adds its Edit and View items to these.
const std::vector<AppMenu>& appMenus();

}  // namespace tesselwick
