/*
 * Checks the context menu of the canvas: what a click does before the menu appears, and what its
 * entries do when chosen. Asking for a menu ends text editing, reports the pointer and sets the
 * selection by what lies under the click; a chosen entry then acts through the host. The host is
 * shared, and neither the handler nor an open menu keeps it alive, so both must cope with its end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "App/Model/ControllerFixture.h"
#include "Canvas/CanvasMenuHandler.h"

namespace tesselwick::testing {

// The menu over a real controller with no canvas: the host maps view points
// one to one and records what the menu asks of it.
class CanvasMenuHandlerTest : public ::testing::Test, public ControllerFixture {
public:
    struct RecordingHost : CanvasMenuHost {
        std::shared_ptr<BoardController> controller;
        std::optional<Point> pointer;
        std::vector<UUID> edited;
        std::vector<std::pair<ItemKind, Point>> created;
        int textEndings = 0;

        std::shared_ptr<BoardController> board() const override { return controller; }
        QWidget* menuParent() override { return nullptr; }
        // View and world points are the same here, so (50, 50) falls inside the note, which covers
        // 200 by 180 from the origin, and (600, 400) falls on empty board.
        Point toWorld(Point viewPoint) const override { return viewPoint; }
        void pointerAt(Point world) override { pointer = world; }
        std::optional<UUID> connector(Point) const override { return std::nullopt; }
        std::vector<CanvasItem> selectedItems() const override {
            std::vector<CanvasItem> items;
            // Looks the selected ids up in the document at the time of the call and skips an id
            // that is no longer found.
            for (const UUID& id : controller->selection())
                if (const CanvasItem* item = controller->document().find(id)) items.push_back(*item);
            return items;
        }
        bool mediaEngineAvailable() const override { return false; }
        void beginEditingText(const UUID& id) override { edited.push_back(id); }
        void endTextEditing() override { ++textEndings; }
        void createTextItem(ItemKind kind, Point world) override { created.emplace_back(kind, world); }
        void quickLookSelection() override {}
        void copy() override {}
        void paste() override {}
        void zoomToFit() override {}
    };

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    CanvasMenuHandler menus{host};

    void SetUp() override {
        seed({note(1, Rect(0, 0, 200, 180))});
        host->controller = openBoard(false);
    }
    // Triggers the first entry with this title, looking at the menu's own entries and not inside
    // submenus. True means that the entry was found, not that it had an effect.
    static bool choose(const QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions())
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        return false;
    }
};

TEST_F(CanvasMenuHandlerTest, AClickSelectsWhatItHitsAndTheEntriesActThroughTheHost) {
    std::unique_ptr<QMenu> menu = menus.menu({50, 50});
    ASSERT_TRUE(menu);
    EXPECT_EQ(host->textEndings, 1);
    EXPECT_EQ(host->pointer, Point(50, 50));
    EXPECT_EQ(host->controller->selection(), IDSet{id(1)});
    EXPECT_TRUE(choose(*menu, QStringLiteral("Edit Text")));
    EXPECT_EQ(host->edited, std::vector<UUID>{id(1)});

    // Empty board space: the selection clears and a note goes where the click was.
    menu = menus.menu({600, 400});
    EXPECT_TRUE(host->controller->selection().empty());
    EXPECT_TRUE(choose(*menu, QStringLiteral("Add Sticky Note Here")));
    ASSERT_EQ(host->created.size(), 1u);
    EXPECT_EQ(host->created.front().first, ItemKind::note);
    EXPECT_EQ(host->created.front().second, Point(600, 400));
}

TEST_F(CanvasMenuHandlerTest, EntriesDoNothingOnceTheHostIsGoneAndNoBoardGivesNoMenu) {
    std::unique_ptr<QMenu> menu = menus.menu({600, 400});
    std::weak_ptr<RecordingHost> watched = host;
    // Keeps the board alive on its own, so that only the host goes away when it is reset.
    auto controller = host->controller;
    host.reset();
    // Proves that the handler and the open menu hold no owning reference; otherwise the rest of
    // the test would run against a living host.
    ASSERT_TRUE(watched.expired());
    EXPECT_TRUE(choose(*menu, QStringLiteral("Add Sticky Note Here")));  // must not reach the gone host
    EXPECT_FALSE(menus.menu({0, 0}));

    auto boardless = std::make_shared<RecordingHost>();
    EXPECT_FALSE(CanvasMenuHandler(boardless).menu({0, 0}));
    // Without a board the handler gives up before it touches the host's text edit.
    EXPECT_EQ(boardless->textEndings, 0);
}

}  // namespace tesselwick::testing
