/*
 * Builds the menu bar as plain data: menus hold items, separators and submenus, and each item
 * names a command instead of holding a callback. Commands that exist once per enum case share one
 * AppCommand and carry the case as an integer argument. The small builders fill in the fields a
 * row does not use, and appMenus() hands out one list made on first use.
 */
#include "Model/AppMenus.h"

namespace tesselwick {

namespace {

using Kind = AppMenuItem::Kind;

// Title and shortcut are kept as views, not copied, so their text must outlive the menu list.
// String literals do.
AppMenuItem item(std::string_view title, std::string_view shortcut, AppCommand command, int argument = 0) {
    return {Kind::item, title, shortcut, command, argument, {}};
}
AppMenuItem separator() {
    // The command is only a filler, because the field must hold something; readers have to look at
    // `kind` before acting on it.
    return {Kind::separator, {}, {}, AppCommand::about, 0, {}};
}
// Takes the rows by value and moves them in. As with a separator, the command here means nothing;
// the rows inside carry their own.
AppMenuItem submenu(std::string_view title, std::vector<AppMenuItem> items) {
    return {Kind::submenu, title, {}, AppCommand::about, 0, std::move(items)};
}
// Stores an enum case as its number, which the receiver casts back to the enum belonging to the
// command. AppAppearance::dark becomes 2 and, under AppCommand::appearance, means dark again. The
// same number under another command means something else, so command and argument must be read
// together.
template <typename Enum>
int as(Enum value) {
    return static_cast<int>(value);
}

// One item per strategy, in the order the toolbar and the canvas menu show them.
std::vector<AppMenuItem> layOutByItems() {
    std::vector<AppMenuItem> items;
    // Goes through the full list of strategies, so one added there gets its menu item without a
    // change here. The appearance, tool, alignment and distribution items are written out by hand
    // below and need a new row for a new case.
    for (LayoutStrategy strategy : kAllLayoutStrategies) {
        items.push_back(item(displayName(strategy), "", AppCommand::layOutBy, as(strategy)));
    }
    return items;
}

std::vector<AppMenu> makeMenus() {
    // The order of menus and rows is the order shown. View ends with a separator because the main
    // window adds further items to that menu. An empty shortcut means the item has none.
    return {
        {"Tesselwick",
         {item("About Tesselwick", "", AppCommand::about), item("Check for Updates…", "", AppCommand::checkForUpdates),
          separator(), item("Settings…", "Ctrl+,", AppCommand::settings), separator(),
          item("Quit Tesselwick", "Ctrl+Q", AppCommand::quit)}},
        {"File",
         {item("New Board", "Ctrl+N", AppCommand::newBoard),
          item("Add Folder to Board…", "Ctrl+Shift+O", AppCommand::addFolder), separator(),
          item("Go to Board…", "Ctrl+K", AppCommand::goToBoard), separator(),
          item("Close Window", "Ctrl+W", AppCommand::closeWindow)}},
        {"View",
         {submenu("Appearance", {item("System", "", AppCommand::appearance, as(AppAppearance::system)),
                                 item("Light", "", AppCommand::appearance, as(AppAppearance::light)),
                                 item("Dark", "", AppCommand::appearance, as(AppAppearance::dark))}),
          separator()}},
        {"Canvas",
         {item("Select", "", AppCommand::tool, as(CanvasTool::select)),
          item("Hand", "", AppCommand::tool, as(CanvasTool::hand)),
          item("Lasso", "", AppCommand::tool, as(CanvasTool::lasso)),
          item("Region", "", AppCommand::tool, as(CanvasTool::region)),
          item("Sticky Note", "", AppCommand::tool, as(CanvasTool::note)),
          item("Text", "", AppCommand::tool, as(CanvasTool::text)),
          item("Connector", "", AppCommand::tool, as(CanvasTool::connector)),
          separator(),
          item("Zoom In", "Ctrl+=", AppCommand::zoomIn),
          item("Zoom Out", "Ctrl+-", AppCommand::zoomOut),
          item("Zoom to Fit", "Ctrl+0", AppCommand::zoomToFit),
          item("Zoom to Selection", "Ctrl+2", AppCommand::zoomToSelection),
          item("Actual Size", "Ctrl+1", AppCommand::actualSize),
          separator(),
          item("Open", "Ctrl+Down", AppCommand::open),
          item("Quick Preview", "Ctrl+Y", AppCommand::quickLook),
          item("Reveal in File Manager", "Ctrl+Shift+R", AppCommand::reveal),
          item("Find Similar", "Ctrl+Alt+F", AppCommand::findSimilar),
          item("Pin to Shelf", "", AppCommand::pinToShelf),
          item("Show Shelf", "Ctrl+Alt+S", AppCommand::toggleShelf),
          separator(),
          item("Move to Trash…", "Ctrl+Backspace", AppCommand::moveToTrash)}},
        {"Arrange",
         {item("Group into Region", "Ctrl+G", AppCommand::groupIntoRegion),
          item("Collapse or Expand Region", "Ctrl+Shift+E", AppCommand::toggleCollapse),
          item("Arrangement History…", "Ctrl+Alt+Z", AppCommand::history),
          item("Bring to Front", "Ctrl+Shift+F", AppCommand::bringToFront),
          submenu("Align", {item("Left Edges", "", AppCommand::align, as(Alignment::left)),
                            item("Horizontal Centers", "", AppCommand::align, as(Alignment::centerX)),
                            item("Right Edges", "", AppCommand::align, as(Alignment::right)), separator(),
                            item("Top Edges", "", AppCommand::align, as(Alignment::top)),
                            item("Vertical Centers", "", AppCommand::align, as(Alignment::centerY)),
                            item("Bottom Edges", "", AppCommand::align, as(Alignment::bottom))}),
          submenu("Distribute", {item("Horizontally", "", AppCommand::distribute, as(DistributeAxis::horizontal)),
                                 item("Vertically", "", AppCommand::distribute, as(DistributeAxis::vertical))}),
          separator(),
          submenu("Lay Out By", layOutByItems()),
          item("Organize by Map", "Ctrl+Shift+M", AppCommand::organizeByMap),
          item("Sort Inbox", "Ctrl+Shift+I", AppCommand::sortInbox)}},
        {"Window", {item("Minimize", "Ctrl+M", AppCommand::minimize)}},
        {"Help", {item("Welcome Tour", "", AppCommand::welcomeTour)}},
    };
}

}  // namespace

const std::vector<AppMenu>& appMenus() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and pointers into the list stay valid. C++ makes this first construction happen once even
    // with several threads.
    static const std::vector<AppMenu> menus = makeMenus();
    return menus;
}

}  // namespace tesselwick
