/*
 * Launches the app through AppFixture and checks its menus, shortcuts and commands against the
 * model, canvas and fakes. Commands are started either by triggering the menu action directly or
 * by sending a key press to the main window, which also tests that the shortcut is wired up. Each
 * test calls launch() before it touches the window or menus; fakes that must differ at startup are
 * changed before that.
 */
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <map>

#include "AppFixture.h"
#include "Canvas/CanvasView.h"

namespace tesselwick::testing {
namespace {

using Lines = std::vector<std::string>;

// A menu as lines: "Title Keys", "-" for a separator, submenu items indented.
void describe(QMenu& menu, const std::string& indent, Lines& out) {
    // Walks submenus depth first, two more spaces per level. A separator has no text worth
    // printing, so it is handled before the rest.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out.push_back(indent + "-");
            continue;
        }
        std::string line = indent + action->text().toStdString();
        // toString() gives the portable form, so the expected lines read "Ctrl+" whatever the
        // platform shows.
        if (!action->shortcut().isEmpty()) line += " " + action->shortcut().toString().toStdString();
        out.push_back(line);
        if (action->menu()) describe(*action->menu(), indent + "  ", out);
    }
}

class AppCommandsTest : public AppFixture {
protected:
    Lines bar() {
        Lines titles;
        // Titles keep their mnemonic mark, which is why Edit is expected as "&Edit".
        for (QAction* action : mainWindow().menuBar()->actions()) titles.push_back(action->text().toStdString());
        return titles;
    }
    Lines menuLines(const char* title) {
        Lines lines;
        describe(*menus().menu(title), "", lines);
        return lines;
    }
    // Dereferences the board view, so a board must be open.
    CanvasView& canvas() { return *mainWindow().boardView()->canvas(); }
    void press(QKeySequence keys) {
        // Sends only the first combination of the sequence; a shortcut of several strokes would
        // not be completed.
        const QKeyCombination combination = keys[0];
        QTest::keyClick(&mainWindow(), combination.key(), combination.keyboardModifiers());
    }
};

TEST_F(AppCommandsTest, TheMenuBarHoldsEveryItemInOrder) {
    launch();
    EXPECT_EQ(bar(), (Lines{"Tesselwick", "File", "&Edit", "View", "Canvas", "Arrange", "Window", "Help"}));
    // Whole menus are compared, so a new, moved or renamed item has to be entered here too. Edit
    // is the one title of the bar whose items are not listed.
    const std::map<std::string, Lines> expected{
        {"Tesselwick",
         {"About Tesselwick", "Check for Updates…", "-", "Settings… Ctrl+,", "-", "Quit Tesselwick Ctrl+Q"}},
        {"File", {"New Board Ctrl+N", "Add Folder to Board… Ctrl+Shift+O", "-", "Go to Board… Ctrl+K", "-",
                  "Close Window Ctrl+W"}},
        {"View", {"Appearance", "  System", "  Light", "  Dark", "-"}},
        {"Canvas",
         {"Select", "Hand", "Lasso", "Region", "Sticky Note", "Text", "Connector", "-", "Zoom In Ctrl+=",
          "Zoom Out Ctrl+-", "Zoom to Fit Ctrl+0", "Zoom to Selection Ctrl+2", "Actual Size Ctrl+1", "-",
          "Open Ctrl+Down", "Quick Preview Ctrl+Y", "Reveal in File Manager Ctrl+Shift+R", "Find Similar Ctrl+Alt+F",
          "Pin to Shelf", "Show Shelf Ctrl+Alt+S", "-", "Move to Trash… Ctrl+Backspace"}},
        {"Arrange",
         {"Group into Region Ctrl+G", "Collapse or Expand Region Ctrl+Shift+E", "Arrangement History… Ctrl+Alt+Z",
          "Bring to Front Ctrl+Shift+F", "Align", "  Left Edges", "  Horizontal Centers", "  Right Edges", "  -",
          "  Top Edges", "  Vertical Centers", "  Bottom Edges", "Distribute", "  Horizontally", "  Vertically", "-",
          "Lay Out By", "  Type", "  Date Modified", "  Folder", "  Project", "  AI Similarity",
          "Organize by Map Ctrl+Shift+M", "Sort Inbox Ctrl+Shift+I"}},
        {"Window", {"Minimize Ctrl+M"}},
        {"Help", {"Welcome Tour"}},
    };
    for (const auto& [title, lines] : expected) EXPECT_EQ(menuLines(title.c_str()), lines) << title;
}

TEST_F(AppCommandsTest, NoShortcutOfTheBarIsUsedTwice) {
    launch();
    std::map<QString, QString> seen;
    // A std::function rather than auto, because the lambda has to name itself to go into submenus.
    std::function<void(QMenu&)> walk = [&](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->menu()) walk(*action->menu());
            for (const QKeySequence& keys : action->shortcuts()) {
                if (keys.isEmpty()) continue;
                // emplace() leaves an existing entry alone, so on a clash place still names the
                // action that had the keys first.
                const auto [place, fresh] = seen.emplace(keys.toString(), action->text());
                EXPECT_TRUE(fresh) << keys.toString().toStdString() << " on " << action->text().toStdString()
                                   << " and " << place->second.toStdString();
            }
        }
    };
    for (QAction* top : mainWindow().menuBar()->actions())
        if (top->menu()) walk(*top->menu());
    // Guards against a walk that finds nothing and so passes. The menus spelled out in the test
    // above show 24 shortcuts between them, so this also needs some from Edit.
    EXPECT_GT(seen.size(), 25u);
}

TEST_F(AppCommandsTest, WithoutABoardOnlyAddFolderIsDisabledAndTheRestStaysSafe) {
    launch();
    QAction* addFolder = menus().action(AppCommand::addFolder);
    EXPECT_TRUE(addFolder->isEnabled());
    // The menu follows the model: clearing the current board disables the item with no further
    // call.
    appModel().current.set(nullptr);
    EXPECT_FALSE(addFolder->isEnabled());
    for (AppCommand command : {AppCommand::groupIntoRegion, AppCommand::zoomIn, AppCommand::zoomOut,
                               AppCommand::zoomToFit, AppCommand::zoomToSelection, AppCommand::actualSize,
                               AppCommand::quickLook, AppCommand::sortInbox, AppCommand::findSimilar,
                               AppCommand::moveToTrash, AppCommand::open, AppCommand::reveal}) {
        QAction* item = menus().action(command);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        // These stay enabled without a board, so triggering them must do no harm; there is no
        // result to check beyond getting through the loop.
        item->trigger();
    }
    // These need no board.
    menus().action(AppCommand::welcomeTour)->trigger();
    menus().action(AppCommand::toggleShelf)->trigger();
    menus().action(AppCommand::goToBoard)->trigger();
    EXPECT_EQ(events.back(), "tour");
    EXPECT_TRUE(shelf->visible);
    EXPECT_TRUE(appModel().showQuickSwitcher.get());
    // Creating a board makes it current, which brings Add Folder back.
    menus().action(AppCommand::newBoard)->trigger();
    ASSERT_TRUE(appModel().current.get());
    EXPECT_EQ(openBoard().record.get().name, "Untitled Board");
    EXPECT_TRUE(addFolder->isEnabled());
}

TEST_F(AppCommandsTest, ShortcutsReachTheControllerAndTheCanvas) {
    launch();
    loop->advance(2);
    // canvas() below dereferences the board view, so stop here if there is none.
    ASSERT_TRUE(mainWindow().boardView());
    // Zoom steps about the centre stop at the limits.
    struct ZoomCase {
        double from;
        const char* keys;
        double to;
    };
    // One step multiplies or divides by 1.25: 1 becomes 1.25 and 2 becomes 1.6. From 7 a step
    // would give 8.75 but stops at 8, and 0.02 is already the lower limit. Ctrl+1 goes to 1 from
    // anywhere.
    for (const ZoomCase& c : {ZoomCase{7, "Ctrl+=", 8}, ZoomCase{0.02, "Ctrl+-", 0.02}, ZoomCase{1, "Ctrl+=", 1.25},
                              ZoomCase{2, "Ctrl+-", 1.6}, ZoomCase{3, "Ctrl+1", 1}}) {
        // Sets the zoom anew for each case, so no case depends on where the one before it ended.
        canvas().setCamera(Camera{{10, 20}, c.from}, false);
        press(QKeySequence(c.keys));
        EXPECT_DOUBLE_EQ(canvas().camera().zoom, c.to) << c.keys << " from " << c.from;
    }
    const UUID note = addNote(appModel());
    openBoard().setSelection({note});
    press(QKeySequence("Ctrl+Alt+Z"));
    EXPECT_TRUE(openBoard().showHistory.get());
    press(QKeySequence("Ctrl+Alt+S"));
    EXPECT_TRUE(shelf->visible);
    // The item's title follows the shelf's state, so it has to be read again after each toggle.
    EXPECT_EQ(menus().action(AppCommand::toggleShelf)->text(), "Hide Shelf");
    press(QKeySequence("Ctrl+Alt+S"));
    EXPECT_EQ(menus().action(AppCommand::toggleShelf)->text(), "Show Shelf");
    press(QKeySequence("Ctrl+K"));
    EXPECT_TRUE(appModel().showQuickSwitcher.get());
    appModel().showQuickSwitcher.set(false);
    // Notes only: nothing to reveal.
    press(QKeySequence("Ctrl+Shift+R"));
    EXPECT_TRUE(workspace->calls.empty());
    menus().action(AppCommand::pinToShelf)->trigger();
    ASSERT_EQ(shelf->pinned.size(), 1u);
    // The pin request does reach the shelf, but a selected note contributes nothing to the list.
    EXPECT_TRUE(shelf->pinned[0].empty());
    press(QKeySequence("Ctrl+G"));
    // The note is still selected from above, so grouping adds one region to the single item on the
    // board.
    EXPECT_EQ(openBoard().document().items().size(), 2u) << "the note and its new region";
}

TEST_F(AppCommandsTest, TheAppearanceMenuStoresAndMarksTheChoice) {
    launch();
    // Drops what launch() recorded, so the exact comparison below sees only the menu's own event.
    events.clear();
    menus().action(AppCommand::appearance, static_cast<int>(AppAppearance::dark))->trigger();
    EXPECT_EQ(settings->appearance.get(), AppAppearance::dark);
    EXPECT_EQ(events, Lines{"appearance dark"});
    // Reads through a new Defaults object, so the choice must have reached the store and not only
    // the settings in memory.
    EXPECT_EQ(Defaults(Defaults::defaultPath()).string("appearance"), "dark");
    // The other direction: a change made in the settings, without the menu, has to move the check
    // mark.
    settings->appearance.set(AppAppearance::light);
    EXPECT_TRUE(menus().action(AppCommand::appearance, static_cast<int>(AppAppearance::light))->isChecked());
    EXPECT_FALSE(menus().action(AppCommand::appearance, static_cast<int>(AppAppearance::dark))->isChecked());
}

TEST_F(AppCommandsTest, CheckForUpdatesFollowsTheUpdater) {
    // Set before launch(), so the updater already refuses when the app starts.
    updater->can = false;
    launch();
    loop->advance(0);
    EXPECT_FALSE(menus().action(AppCommand::checkForUpdates)->isEnabled());
    // The action follows this value at once; the loop is not advanced again.
    application->updates()->canCheck.set(true);
    EXPECT_TRUE(menus().action(AppCommand::checkForUpdates)->isEnabled());
    menus().action(AppCommand::checkForUpdates)->trigger();
    // One trigger leads to exactly one check, and the launch itself made none.
    EXPECT_EQ(updater->checks, 1);
}

}  // namespace
}  // namespace tesselwick::testing
