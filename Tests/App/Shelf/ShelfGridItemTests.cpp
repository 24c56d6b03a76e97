/*
 * Drives a real shelf tile over the fixture's services and reads back what reached them. Typically
 * makeTile sizes and shows a tile for a path, the test acts on it through its menu, mouse events
 * or drag data, and then looks at the workspace's recorded calls, the shelf's pins or the board's
 * selection. Tile and test share the same services, which is how an action inside the tile becomes
 * visible here. A menu reflects the pin and board at the time makeMenu runs, so tests ask for a
 * new one after changing either.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QDrag>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "Shelf/ShelfGridItem.h"
#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfThumbnail.h"
#include "ShelfViewsFixture.h"

namespace tesselwick {
namespace {

using Titles = std::vector<std::string>;

Titles titles(const QMenu& menu) {
    Titles result;
    for (const QAction* action : menu.actions()) result.push_back(action->text().toStdString());
    return result;
}

class ShelfGridItemTest : public ::testing::Test, protected testing::ShelfViewsFixture {
protected:
    // The width of 124 is one column of a 256 wide grid: (256 - 8) / 2. Showing the tile is part
    // of the setup, because that is what starts its thumbnail load. The board is optional, and
    // without one the menu has no board entry.
    std::unique_ptr<ShelfGridItem> makeTile(const std::string& path, std::shared_ptr<BoardController> board = nullptr) {
        auto tile = std::make_unique<ShelfGridItem>(path, std::move(board), services);
        tile->resize(124, static_cast<int>(ShelfGridItem::tileHeight(*tile)));
        tile->show();
        return tile;
    }
    // Fires the first entry whose text matches exactly, then stops, so one call triggers at most
    // one action. A missing title is recorded as a failure without ending the test, so the
    // expectations after the call still run.
    static void trigger(QMenu& menu, const std::string& title) {
        for (QAction* action : menu.actions()) {
            if (action->text().toStdString() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title;
    }
    Titles pinnedPaths() const {
        Titles paths;
        for (const PinnedFile& pin : shelf->pinned()) paths.push_back(pin.path);
        return paths;
    }
};

struct MenuCase {
    const char* name;
    bool pinned;
    // A board that lacks the tile's card is a case of its own: the entry depends on the card, so
    // an open board alone must not bring it up.
    enum class Board { none, withoutCard, withCard } board;
    Titles entries;
};

class ShelfGridItemMenu : public ShelfGridItemTest, public ::testing::WithParamInterface<MenuCase> {};

// The pin is set before the tile is made, and the local board pointer stays alive until the menu
// has been read. Dropping it earlier could turn a board case into a case without one.
TEST_P(ShelfGridItemMenu, OffersTheEntriesForItsPinAndBoard) {
    const MenuCase& row = GetParam();
    const std::string path = tree.file("photos/a.pdf");
    std::shared_ptr<BoardController> board;
    if (row.board == MenuCase::Board::withCard) board = boardWithCards({"photos/a.pdf"});
    if (row.board == MenuCase::Board::withoutCard) board = boardWithCards({"photos/other.pdf"});
    if (row.pinned) shelf->pin({path});
    auto tile = makeTile(path, board);
    EXPECT_EQ(titles(*tile->makeMenu()), row.entries);
}

INSTANTIATE_TEST_SUITE_P(
    States, ShelfGridItemMenu,
    ::testing::Values(
        MenuCase{"UnpinnedNoBoard", false, MenuCase::Board::none, {"Open", "Reveal in File Manager", "Pin to Shelf"}},
        MenuCase{"PinnedNoBoard", true, MenuCase::Board::none, {"Open", "Reveal in File Manager", "Remove from Shelf"}},
        MenuCase{"BoardWithoutTheCard",
                 false,
                 MenuCase::Board::withoutCard,
                 {"Open", "Reveal in File Manager", "Pin to Shelf"}},
        MenuCase{"UnpinnedWithCard",
                 false,
                 MenuCase::Board::withCard,
                 {"Open", "Reveal in File Manager", "Pin to Shelf", "Show on Board"}},
        MenuCase{"PinnedWithCard",
                 true,
                 MenuCase::Board::withCard,
                 {"Open", "Reveal in File Manager", "Remove from Shelf", "Show on Board"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The recorded calls are compared as a whole list, so an extra call or a swapped order fails as
// well.
TEST_F(ShelfGridItemTest, OpenAndRevealGoThroughTheWorkspace) {
    const std::string path = tree.file("a.txt");
    auto tile = makeTile(path);
    auto menu = tile->makeMenu();
    trigger(*menu, "Open");
    trigger(*menu, "Reveal in File Manager");
    EXPECT_EQ(workspace->calls, (Titles{"open " + path, "reveal " + path}));
}

TEST_F(ShelfGridItemTest, PinningAndUnpinningChangeTheShelfAndTheNextMenu) {
    const std::string path = tree.file("a.txt");
    auto tile = makeTile(path);
    // The temporary menu lives until the end of the full expression, so its action has finished
    // before the menu is destroyed.
    trigger(*tile->makeMenu(), "Pin to Shelf");
    EXPECT_EQ(pinnedPaths(), Titles{path});
    // A fatal check, because the next line dereferences the pin. The same tile is used throughout,
    // so it has to follow the shelf's state and not what it saw when it was made.
    ASSERT_TRUE(tile->pin());
    EXPECT_EQ(tile->pin()->path, path);
    trigger(*tile->makeMenu(), "Remove from Shelf");
    EXPECT_TRUE(pinnedPaths().empty());
    EXPECT_FALSE(tile->pin());
}

// The tile looks its path up as written: with "a.txt" pinned, "/./a.txt" under the same root finds
// no pin and offers pinning again. Pinning it leaves the list at one entry, in the form pinned
// first.
TEST_F(ShelfGridItemTest, AnotherFormOfAPinnedPathOffersPinningWhichAddsNothing) {
    const std::string path = tree.file("a.txt");
    shelf->pin({path});
    auto tile = makeTile(tree.root() + "/./a.txt");
    EXPECT_FALSE(tile->pin());
    auto menu = tile->makeMenu();
    EXPECT_EQ(titles(*menu), (Titles{"Open", "Reveal in File Manager", "Pin to Shelf"}));
    trigger(*menu, "Pin to Shelf");
    EXPECT_EQ(pinnedPaths(), Titles{path}) << "the standardized path is pinned already";
}

TEST_F(ShelfGridItemTest, ShowOnBoardActivatesSelectsAndFocusesTheCard) {
    auto board = boardWithCards({"one.txt", "two.txt"});
    const UUID card = board->document().itemByPath().at(tree.path("two.txt"));
    // Selecting the other card first makes the later check meaningful: the selection must be
    // replaced by the tile's card, not added to.
    board->setSelection({board->document().itemByPath().at(tree.path("one.txt"))});
    // Drops what the setup recorded, so that the last call seen below comes from the menu entry.
    canvas->calls.clear();
    auto tile = makeTile(tree.path("two.txt"), board);
    trigger(*tile->makeMenu(), "Show on Board");
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(board->selection(), IDSet{card});
    ASSERT_FALSE(canvas->ids.empty());
    EXPECT_EQ(canvas->calls.back(), "focus");
    EXPECT_EQ(canvas->ids.back(), card);
}

// Selecting must not depend on a canvas to focus. With an empty one set, the card still ends up
// selected and the fixture's canvas hears of no card.
TEST_F(ShelfGridItemTest, ShowOnBoardWithoutACanvasStillSelects) {
    auto board = boardWithCards({"one.txt"});
    board->setCanvas({});
    auto tile = makeTile(tree.path("one.txt"), board);
    trigger(*tile->makeMenu(), "Show on Board");
    EXPECT_EQ(board->selection().size(), 1u);
    EXPECT_TRUE(canvas->ids.empty());
}

TEST_F(ShelfGridItemTest, ABoardClosedAfterTheTileWasMadeIsNotOffered) {
    auto board = boardWithCards({"one.txt"});
    auto tile = makeTile(tree.path("one.txt"), board);
    // The board is released in all three places the test can reach. The menu then has three
    // entries, which holds only if the tile does not act on a board that has gone away.
    board.reset();
    openBoardController.reset();
    shelfParts.board.reset();
    EXPECT_EQ(titles(*tile->makeMenu()), (Titles{"Open", "Reveal in File Manager", "Pin to Shelf"}));
}

// The caller owns the menu, and it outlives the tile here. Its actions therefore have to carry the
// path and services themselves, since reaching back into the tile would use a destroyed object.
TEST_F(ShelfGridItemTest, AMenuEntryStillWorksAfterItsTileIsGone) {
    const std::string path = tree.file("a.txt");
    auto tile = makeTile(path);
    auto menu = tile->makeMenu();
    tile.reset();
    trigger(*menu, "Open");
    trigger(*menu, "Pin to Shelf");
    EXPECT_EQ(workspace->calls, Titles{"open " + path});
    EXPECT_EQ(pinnedPaths(), Titles{path});
}

// The single click comes first, while the call list is still empty, so an open caused by it cannot
// be mistaken for the double click's. The final list also shows that a double click opens once,
// not twice.
TEST_F(ShelfGridItemTest, ADoubleClickOpensASingleClickDoesNothing) {
    const std::string path = tree.file("run.sh");
    auto tile = makeTile(path);
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_TRUE(workspace->calls.empty());
    // On the picture: the tile takes the clicks, not its thumbnail or tracker.
    QTest::mouseDClick(tile.get(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(workspace->calls, Titles{"open " + path}) << "through the workspace, whose open rule never runs it";
}

TEST_F(ShelfGridItemTest, TheDragCarriesTheFileURL) {
    // A space and a # both have a meaning in URLs. If the path were parsed as URL text, the #
    // would start a fragment and the file name would end at "a b".
    const std::string path = tree.file("a b#1.txt");
    auto tile = makeTile(path);
    auto data = tile->dragData();
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_TRUE(data->urls().front().isLocalFile());
    EXPECT_EQ(data->urls().front().toLocalFile().toStdString(), path);
    EXPECT_TRUE(makeTile("")->dragData()->urls().isEmpty()) << "an empty item when no URL can be made";
}

// Dragging with the button held makes a drag of the file's URL. A drop on the
// Shelf pins the file and the redraw replaces the grid while the drag still
// runs, so the drag belongs to the window, never to the tile.
TEST_F(ShelfGridItemTest, MovingWithTheButtonHeldDragsTheFileFromTheWindow) {
    const std::string path = tree.file("a.txt");
    QWidget window;
    window.resize(200, 200);
    // The window owns this tile as its parent, so it is not held in a smart pointer as makeTile's
    // tiles are.
    auto* tile = new ShelfGridItem(path, nullptr, services, &window);
    tile->setGeometry(0, 0, 124, 120);
    window.show();
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
    auto moveTo = [&](QPointF at) {
        // A move event reports no button of its own; the held left button goes in the separate
        // buttons argument, which tells a drag from a plain hover.
        QMouseEvent move(QEvent::MouseMove, at, tile->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &move);
    };
    // One pixel each way from the press at (10, 10) stays under Qt's default drag distance of 10,
    // while the later move to (60, 60) goes 50 each way and passes it.
    moveTo(QPointF(11, 11));
    EXPECT_TRUE(window.findChildren<QDrag*>().isEmpty()) << "not before the drag distance";
    moveTo(QPointF(60, 60));
    // The platform here has no drag loop: the drag ends at once and waits for its deletion.
    const auto drags = window.findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_TRUE(tile->findChildren<QDrag*>().isEmpty());
    ASSERT_EQ(drags.front()->mimeData()->urls().size(), 1);
    EXPECT_EQ(drags.front()->mimeData()->urls().front().toLocalFile().toStdString(), path);
    // Deferred deletions normally wait for the event loop, which does not run here, so they are
    // delivered by hand. The null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QDrag*>().isEmpty());
}

// Qt shows a tooltip that looks like HTML as rich text, so the path has to be escaped. Parsing the
// tooltip as HTML and taking its plain text must give back the path unchanged.
TEST_F(ShelfGridItemTest, TheTooltipShowsTheFullPathLiterally) {
    const std::string path = tree.file("<b>bold</b> & <i>x.txt");
    auto tile = makeTile(path);
    QTextDocument shown;
    shown.setHtml(tile->toolTip());
    EXPECT_EQ(shown.toPlainText().toStdString(), path);
    EXPECT_FALSE(tile->toolTip().contains("<b>"));
}

TEST_F(ShelfGridItemTest, TheNameIsTheLastComponentShownAsWritten) {
    auto tile = makeTile("/files/<b>x<i>.txt");
    EXPECT_EQ(tile->name(), "<b>x<i>.txt");
    // A trailing slash must not yield an empty name.
    EXPECT_EQ(makeTile("/files/folder/")->name(), "folder");
}

TEST_F(ShelfGridItemTest, Geometry) {
    auto tile = makeTile("/files/a.jpg");
    EXPECT_EQ(tile->thumbnailRect(), QRectF(0, 0, 124, 96)) << "as wide as the column, 96 high";
    EXPECT_DOUBLE_EQ(tile->nameRect().top(), 100) << "4 points below the picture";
    EXPECT_DOUBLE_EQ(ShelfLook::pixelSize(*tile, tile->nameFont()), 10.5);
    EXPECT_EQ(tile->thumbnail()->pixels(), 300);
    // The picture's 96 and the gap of 4 make 100, and the font height is rounded up: a height of
    // 12.3 would give a tile of 113.
    EXPECT_DOUBLE_EQ(ShelfGridItem::tileHeight(*tile), 100 + std::ceil(QFontMetricsF(tile->nameFont()).height()));
}

TEST_F(ShelfGridItemTest, HoverStrengthensTheOutlineAtOnce) {
    auto tile = makeTile("/files/a.jpg");
    EXPECT_NEAR(tile->outlineColor().alphaF(), 0.06, 0.01);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile.get(), &enter);
    EXPECT_TRUE(tile->hovering());
    // The loop's clock has not moved since the enter event, so an animated outline would still be
    // near 0.06 here.
    EXPECT_NEAR(tile->outlineColor().alphaF(), 0.25, 0.01) << "no animation";
    tile.reset();  // hovered as it goes
    // Runs whatever is still scheduled on the loop, so work left behind by the hovered tile would
    // be caught using it after its end.
    loop->advance(1);
}

// makeTile already shows the tile, so the one request is there without a further step. Its box is
// 512, although the thumbnail of such a tile reports 300 pixels.
TEST_F(ShelfGridItemTest, ShowingTheTileLoadsItsMediumThumbnail) {
    auto tile = makeTile("/files/a.jpg");
    ASSERT_EQ(source->starts.size(), 1u);
    EXPECT_EQ(source->starts[0].box, 512);
}

}  // namespace
}  // namespace tesselwick
