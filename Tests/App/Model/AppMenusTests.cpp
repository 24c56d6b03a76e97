/*
 * Checks the menu tables as plain data, without building a menu on screen. The tables are first
 * flattened into a list of items, each with its path through the menus, so that clashes can be
 * found across menus and reported by place. A second test fixes the order of the menu bar and the
 * full content of the Canvas menu, shortcuts included.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Model/AppMenus.h"

namespace tesselwick::testing {
namespace {

// Every item of a menu, submenus' items included, with its path for messages.
void collect(const std::vector<AppMenuItem>& items, const std::string& path,
             std::vector<std::pair<std::string, const AppMenuItem*>>& out) {
    for (const AppMenuItem& item : items) {
        const std::string here = path + " > " + std::string(item.title);
        // A submenu contributes its items but not itself, and a separator matches neither test, so
        // only entries that carry a command are collected.
        if (item.kind == AppMenuItem::Kind::submenu) collect(item.items, here, out);
        // The pointer refers into the menu tables, which must therefore stay in place after
        // appMenus() has returned.
        if (item.kind == AppMenuItem::Kind::item) out.emplace_back(here, &item);
    }
}

std::vector<std::pair<std::string, const AppMenuItem*>> allItems() {
    std::vector<std::pair<std::string, const AppMenuItem*>> items;
    for (const AppMenu& menu : appMenus()) collect(menu.items, std::string(menu.title), items);
    return items;
}

TEST(AppMenusTest, NoShortcutIsUsedTwiceAndEachCommandHasOneItem) {
    std::map<std::string_view, std::string> shortcuts;
    // Keyed by command and argument together: one command may serve several items as long as their
    // arguments differ, but the same pair twice is an error.
    std::map<std::pair<AppCommand, int>, std::string> commands;
    for (const auto& [path, item] : allItems()) {
        // Items without a shortcut are skipped; their empty strings would otherwise count as
        // duplicates of each other.
        if (!item->shortcut.empty()) {
            // emplace keeps the first entry when the key exists, so the message can name both the
            // new item and the earlier owner.
            EXPECT_TRUE(shortcuts.emplace(item->shortcut, path).second)
                << item->shortcut << " on " << path << " and " << shortcuts[item->shortcut];
        }
        EXPECT_TRUE(commands.emplace(std::pair(item->command, item->argument), path).second) << path;
        EXPECT_FALSE(item->title.empty()) << path;
    }
}

TEST(AppMenusTest, TheBarAndTheCanvasMenuAreInOrder) {
    std::vector<std::string_view> titles;
    for (const AppMenu& menu : appMenus()) titles.push_back(menu.title);
    EXPECT_EQ(titles,
              (std::vector<std::string_view>{"Tesselwick", "File", "View", "Canvas", "Arrange", "Window", "Help"}));

    std::vector<std::string> canvas;
    // Counting from zero, index 3 is Canvas in the order checked above. Moving a menu in the bar
    // makes this part fail too.
    for (const AppMenuItem& item : appMenus()[3].items) {
        // Each entry becomes one string: the title alone, the title, a space and the shortcut, or
        // "-" for a separator. Zoom In with Ctrl+= gives "Zoom In Ctrl+=".
        canvas.push_back(item.kind == AppMenuItem::Kind::separator
                             ? "-"
                             : std::string(item.title) +
                                   (item.shortcut.empty() ? "" : " " + std::string(item.shortcut)));
    }
    EXPECT_EQ(canvas, (std::vector<std::string>{"Select",
                                                "Hand",
                                                "Lasso",
                                                "Region",
                                                "Sticky Note",
                                                "Text",
                                                "Connector",
                                                "-",
                                                "Zoom In Ctrl+=",
                                                "Zoom Out Ctrl+-",
                                                "Zoom to Fit Ctrl+0",
                                                "Zoom to Selection Ctrl+2",
                                                "Actual Size Ctrl+1",
                                                "-",
                                                "Open Ctrl+Down",
                                                "Quick Preview Ctrl+Y",
                                                "Reveal in File Manager Ctrl+Shift+R",
                                                "Find Similar Ctrl+Alt+F",
                                                "Pin to Shelf",
                                                "Show Shelf Ctrl+Alt+S",
                                                "-",
                                                "Move to Trash… Ctrl+Backspace"}));
}

}  // namespace
}  // namespace tesselwick::testing
