/*
 * Checks how the shelf's scrolling grid lays files out in two columns and keeps tiles only around
 * the rows in view. Tests give it a list of paths and a size, then scroll, resize or replace the
 * paths and compare the tiles that exist with the frames worked out from the row height. The
 * position in the list ties everything together: index n sits in row n / 2 and column n % 2, and
 * tile(n) is null while no tile exists for it. Scrolling and resizing take effect at once, so the
 * tests read the tiles straight afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <memory>

#include "Shelf/ShelfGrid.h"
#include "Shelf/ShelfGridItem.h"
#include "Shelf/ShelfLook.h"
#include "ShelfViewsFixture.h"

namespace tesselwick {
namespace {

// The number in a name is its index in the list, so tile 2000 showing file2000.jpg proves that
// scrolling picked the right path.
std::vector<std::string> paths(int count) {
    std::vector<std::string> made;
    for (int n = 0; n < count; ++n) made.push_back("/files/file" + std::to_string(n) + ".jpg");
    return made;
}

class ShelfGridTest : public ::testing::Test, protected testing::ShelfViewsFixture {
protected:
    // The default width of 256 gives two columns of 124 with 8 between them. The grid gets its
    // size before it is shown, and it has no board; the tests that need one build the grid
    // themselves.
    std::unique_ptr<ShelfGrid> makeGrid(std::vector<std::string> files, QString emptyText = "Nothing here",
                                        QSize size = {256, 480}) {
        auto grid = std::make_unique<ShelfGrid>(std::move(files), nullptr, std::move(emptyText), services);
        grid->resize(size);
        grid->show();
        return grid;
    }
    static std::vector<std::string> tilePaths(const ShelfGrid& grid) {
        std::vector<std::string> shown;
        for (const ShelfGridItem* tile : grid.tiles()) shown.push_back(tile->path());
        return shown;
    }
};

// The markup in the text has to appear literally, hence the plain text format. The label spans all
// 256 of the width, not one column, so centring works across the whole view.
TEST_F(ShelfGridTest, NoFilesShowOnlyTheEmptyTextCentredInTheFullWidth) {
    auto grid = makeGrid({}, "No <b>files</b> yet");
    ASSERT_NE(grid->emptyLabel(), nullptr);
    EXPECT_TRUE(grid->tiles().empty());
    QLabel* label = grid->emptyLabel();
    EXPECT_EQ(label->text(), "No <b>files</b> yet");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(label->width(), 256);
    EXPECT_EQ(label->y(), 28) << "28 points above";
    EXPECT_DOUBLE_EQ(ShelfLook::pixelSize(*label, label->font()), 12);
    EXPECT_NEAR(label->palette().color(QPalette::WindowText).alphaF(), 0.5, 0.01);
}

TEST_F(ShelfGridTest, TwoColumnsEightApartAndRowsEightApart) {
    auto grid = makeGrid(paths(5));
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Five files take three rows, the last half full. Tile 4 is in row 2 and column 0, so its top
    // is 2 * (height + 8), and tile 1 starts at 124 + 8 = 132.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_DOUBLE_EQ(grid->columnWidth(), 124);
    const double height = grid->rowHeight();
    EXPECT_DOUBLE_EQ(height, ShelfGridItem::tileHeight(*grid));
    EXPECT_EQ(grid->tileFrame(0), QRectF(0, 0, 124, height));
    EXPECT_EQ(grid->tileFrame(1), QRectF(132, 0, 124, height));
    EXPECT_EQ(grid->tileFrame(2), QRectF(0, height + 8, 124, height));
    EXPECT_EQ(grid->tileFrame(4), QRectF(0, 2 * (height + 8), 124, height));
    ASSERT_EQ(grid->tiles().size(), 5u);
    EXPECT_EQ(grid->tile(3)->geometry(), grid->tileFrame(3).toRect());
    EXPECT_EQ(tilePaths(*grid), paths(5));
}

TEST_F(ShelfGridTest, ColumnsKeepTheirMinimumWidth) {
    auto grid = makeGrid(paths(2), "", QSize(20, 300));
    // An even split of 20 would be (20 - 8) / 2 = 6, so the minimum of 10 applies.
    EXPECT_DOUBLE_EQ(grid->columnWidth(), 10);
}

TEST_F(ShelfGridTest, AHugeGroupMakesTilesOnlyForTheRowsInView) {
    auto grid = makeGrid(paths(5000));
    const double pitch = grid->rowHeight() + 8;
    // A row cut by the bottom edge counts as in view, hence the rounding up. With a pitch of 121,
    // 480 / 121 is about 3.97, which makes 4 rows and 8 tiles out of 5000.
    const auto rowsInView = static_cast<std::size_t>(std::ceil(480 / pitch));
    EXPECT_EQ(grid->tiles().size(), 2 * rowsInView);
    // 5000 files make 2500 rows, and the last one has no gap below it, so 8 is taken off the
    // total.
    EXPECT_EQ(grid->widget()->height(), static_cast<int>(std::ceil(2500 * pitch - 8)));
    EXPECT_EQ(source->starts.size(), 2 * rowsInView) << "thumbnails asked only for the tiles made";

    grid->verticalScrollBar()->setValue(static_cast<int>(1000 * pitch));
    const auto tiles = grid->tiles();
    // Scrolled to an arbitrary pixel, the view can cut a row at the top and another at the bottom,
    // which allows one row more than at the start.
    EXPECT_LE(tiles.size(), 2 * (rowsInView + 1));
    EXPECT_EQ(grid->tile(0), nullptr) << "tiles scrolled away are gone";
    ASSERT_NE(grid->tile(2000), nullptr);
    EXPECT_EQ(grid->tile(2000)->path(), "/files/file2000.jpg");
    EXPECT_EQ(grid->tile(2000)->geometry().top(), static_cast<int>(std::lround(1000 * pitch)));

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    ASSERT_NE(grid->tile(4999), nullptr);
    EXPECT_LE(grid->tiles().size(), 2 * (rowsInView + 1));
}

TEST_F(ShelfGridTest, TheWheelScrollsWithoutScrollBars) {
    auto grid = makeGrid(paths(100));
    // One notch is 120, and a negative value scrolls down. The event goes to the viewport, where a
    // scroll area receives its wheel input; the hidden scroll bar still holds the position.
    QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(0, -120), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
}

TEST_F(ShelfGridTest, GrowingTheViewMakesTheNewRows) {
    // A height of 150 holds about two rows and 600 about five. The width stays at 256, so the
    // columns must not change.
    auto grid = makeGrid(paths(100), "", QSize(256, 150));
    const std::size_t before = grid->tiles().size();
    grid->resize(256, 600);
    EXPECT_GT(grid->tiles().size(), before);
    EXPECT_EQ(grid->tile(0)->width(), 124);
}

TEST_F(ShelfGridTest, NewPathsInPlaceKeepTheScrollAndTheUnmovedTiles) {
    auto grid = makeGrid(paths(100));
    // Ten whole rows down puts tiles 20 and 21 in the top row, so both the replaced tile and its
    // kept neighbour are in view.
    const int scrolled = static_cast<int>(10 * (grid->rowHeight() + 8));
    grid->verticalScrollBar()->setValue(scrolled);
    ShelfGridItem* kept = grid->tile(21);
    ASSERT_NE(kept, nullptr);
    auto changed = paths(100);
    changed[20] = "/files/new.jpg";
    grid->setPaths(changed, nullptr);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
    // Compares pointers: the neighbour has to be the same widget, not a new one with the same
    // path.
    EXPECT_EQ(grid->tile(21), kept);
    ASSERT_NE(grid->tile(20), nullptr);
    EXPECT_EQ(grid->tile(20)->path(), "/files/new.jpg");

    // Going empty brings back the text given at construction, and setEmptyText must reach a label
    // already on display.
    grid->setPaths({}, nullptr);
    ASSERT_NE(grid->emptyLabel(), nullptr);
    EXPECT_EQ(grid->emptyLabel()->text(), "Nothing here");
    EXPECT_TRUE(grid->tiles().empty());
    grid->setEmptyText("Still nothing");
    EXPECT_EQ(grid->emptyLabel()->text(), "Still nothing");

    grid->setPaths(paths(3), nullptr);
    EXPECT_EQ(grid->emptyLabel(), nullptr);
    EXPECT_EQ(tilePaths(*grid), paths(3));
}

// The path stays the same and just the board changes. A grid that compared paths alone would keep
// the old tile, whose menu has three entries and no way to the card.
TEST_F(ShelfGridTest, ANewBoardRemakesTheTiles) {
    auto board = boardWithCards({"a.pdf"});
    ShelfGrid grid({tree.path("a.pdf")}, nullptr, "", services);
    grid.resize(256, 300);
    grid.show();
    EXPECT_EQ(grid.tile(0)->makeMenu()->actions().size(), 3);
    grid.setPaths({tree.path("a.pdf")}, board);
    EXPECT_EQ(grid.tile(0)->makeMenu()->actions().back()->text(), "Show on Board");
}

TEST_F(ShelfGridTest, TilesReachTheBoard) {
    auto board = boardWithCards({"a.pdf"});
    ShelfGrid grid({tree.path("a.pdf")}, board, "", services);
    grid.resize(256, 300);
    grid.show();
    ASSERT_NE(grid.tile(0), nullptr);
    auto menu = grid.tile(0)->makeMenu();
    EXPECT_EQ(menu->actions().back()->text(), "Show on Board");
}

}  // namespace
}  // namespace tesselwick
