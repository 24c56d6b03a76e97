/*
 * Checks a Shelf row from the outside: its texts and picture, the click action, the hover
 * animation, and a change of collection in place. collection() builds the data, makeRow() shows a
 * row over the fixture's services, and enter(), leave() and render() stand in for pointer and
 * screen. Time moves when a test calls loop->advance(), so hover progress can be compared at exact
 * moments. Thumbnail requests are recorded by the fixture's source and stay unanswered here.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>

#include "Layers/TimingFunction.h"
#include "Shelf/ShelfRow.h"
#include "Shelf/ShelfThumbnail.h"
#include "Shelf/ThumbnailStack.h"
#include "ShelfViewsFixture.h"

namespace tesselwick {
namespace {

using Case = ShelfCollection::Kind::Case;

// With a symbol the row shows a tile, without one a thumbnail stack. Numbering the files lets a
// test tell which ones were taken.
ShelfCollection collection(Case which, int files, std::optional<std::string> symbol = std::nullopt) {
    ShelfCollection made;
    made.kind.which = which;
    made.title = "Title";
    made.symbol = std::move(symbol);
    for (int n = 0; n < files; ++n) made.urls.push_back("/files/f" + std::to_string(n) + ".jpg");
    return made;
}

class ShelfRowTest : public ::testing::Test, protected testing::ShelfViewsFixture {
protected:
    int actions = 0;

    // The action captures the fixture, which outlives the row because each test holds the row in a
    // local. The row is already shown on return, so its thumbnails have been requested by then.
    std::unique_ptr<ShelfRow> makeRow(ShelfCollection shown, int width = 260) {
        auto row = std::make_unique<ShelfRow>(std::move(shown), [this] { ++actions; }, services);
        row->resize(width, ShelfRow::kHeight);
        row->show();
        return row;
    }
    // sendEvent() delivers at once without moving the real pointer, so the hover state can be
    // checked on the next line.
    void enter(QWidget& widget) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &event);
    }
    void leave(QWidget& widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so a pixel
    // the row does not paint keeps the white fill.
    static QImage render(QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

struct DetailCase {
    const char* name;
    Case which;
    int files;
    const char* detail;
};

class ShelfRowDetail : public ::testing::TestWithParam<DetailCase> {};

TEST_P(ShelfRowDetail, CountsTheFiles) {
    const DetailCase& row = GetParam();
    EXPECT_EQ(ShelfRow::detailText(collection(row.which, row.files)).toStdString(), row.detail);
}

// Pins wording that is easy to change by accident: 1500 has no thousands separator, and the folder
// text says files even for one.
INSTANTIATE_TEST_SUITE_P(
    Collections, ShelfRowDetail,
    ::testing::Values(DetailCase{"PinnedOneFile", Case::pinned, 1, "1 file"},
                      DetailCase{"PinnedNoFiles", Case::pinned, 0, "0 files"},
                      DetailCase{"GroupTwoFiles", Case::group, 2, "2 files"},
                      DetailCase{"InboxManyWithoutSeparators", Case::inbox, 1500, "1500 files"},
                      DetailCase{"FolderOneFile", Case::folder, 1, "Newest first · 1 files"},
                      DetailCase{"FolderNoFiles", Case::folder, 0, "Newest first · 0 files"},
                      DetailCase{"RecentOneFile", Case::recent, 1, "1 file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PictureCase {
    const char* name;
    std::optional<std::string> symbol;
    int files;
    bool symbolTile;
    int stacked;  // thumbnails in the stack when there is one
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the one from ShelfRowTest.
class ShelfRowPicture : public ShelfRowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ShelfRowPicture, ShowsTheSymbolTileElseTheFirstThreeFiles) {
    const PictureCase& pictured = GetParam();
    auto row = makeRow(collection(Case::group, pictured.files, pictured.symbol));
    const QRectF box = row->pictureBox();
    EXPECT_EQ(box, QRectF(6, 6, 36, 32)) << "6 points in, centred on the 44-point row";
    if (pictured.symbolTile) {
        // The 28-point tile in the 36 × 32 box starts at 6 + (36 - 28) / 2 = 10 across and 6 + (32
        // - 28) / 2 = 8 down.
        EXPECT_EQ(row->symbolTile(), QRectF(10, 8, 28, 28)) << "centred in the picture box";
        EXPECT_EQ(row->stack(), nullptr);
        return;
    }
    EXPECT_TRUE(row->symbolTile().isEmpty());
    // This and the size check must stop the test on failure, since the loop dereferences the stack
    // and indexes its thumbnails. With neither symbol nor files there is still a stack, an empty
    // one.
    ASSERT_NE(row->stack(), nullptr);
    ASSERT_EQ(static_cast<int>(row->stack()->thumbnails().size()), pictured.stacked);
    for (int n = 0; n < pictured.stacked; ++n) {
        EXPECT_EQ(row->stack()->thumbnails()[n]->path(), "/files/f" + std::to_string(n) + ".jpg");
        EXPECT_EQ(row->stack()->thumbnails()[n]->pixels(), 120);
    }
    // The stack's picture box lies on the row's.
    EXPECT_EQ(QRectF(row->stack()->geometry()).topLeft() + row->stack()->box().topLeft(), box.topLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Collections, ShelfRowPicture,
    ::testing::Values(PictureCase{"SymbolEvenWithFiles", std::string("pin"), 4, true, 0},
                      PictureCase{"SymbolWithoutFiles", std::string("tray"), 0, true, 0},
                      PictureCase{"NoSymbolNoFilesEmptyStack", std::nullopt, 0, false, 0},
                      PictureCase{"NoSymbolTwoFiles", std::nullopt, 2, false, 2},
                      PictureCase{"NoSymbolFirstThreeOfFive", std::nullopt, 5, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShelfRowTest, LayoutAndFonts) {
    auto row = makeRow(collection(Case::pinned, 1, "pin"));
    EXPECT_EQ(row->height(), 44);
    EXPECT_DOUBLE_EQ(ShelfLook::pixelSize(*row, row->titleFont()), 12.5);
    EXPECT_EQ(row->titleFont().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(ShelfLook::pixelSize(*row, row->detailFont()), 10.5);
    EXPECT_EQ(row->detailFont().weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(ShelfLook::pixelSize(*row, row->chevronFont()), 10);
    EXPECT_EQ(row->chevronFont().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(row->chevronRect().right(), 260 - 6) << "6 points of padding on the right";
    EXPECT_EQ(row->title(), "Title");
    EXPECT_EQ(row->detail(), "1 file");
}

TEST_F(ShelfRowTest, AClickAnywhereRunsTheActionOnce) {
    auto row = makeRow(collection(Case::group, 3));
    // On the thumbnails, on the text and at the right edge: the row takes them all.
    for (QPoint at : {QPoint(20, 22), QPoint(120, 22), QPoint(255, 40)}) QTest::mouseClick(row.get(), Qt::LeftButton, {}, at);
    // Three clicks must add up to three: a child widget that kept one would leave the count short,
    // a doubled action would overshoot.
    EXPECT_EQ(actions, 3);
}

TEST_F(ShelfRowTest, HoverEasesOutOverATwelfthOfASecondOnTheLoopClock) {
    auto row = makeRow(collection(Case::pinned, 0, "pin"));
    EXPECT_FALSE(row->hovering());
    EXPECT_EQ(row->hoverProgress(), 0);
    // The window is never activated: hover works while the app is inactive.
    enter(*row);
    EXPECT_TRUE(row->hovering());
    EXPECT_EQ(row->hoverProgress(), 0);
    // Half of the 0.12-second ease, so the fraction given to the curve is 0.06 / 0.12 = 0.5.
    loop->advance(0.06);
    const double eased = TimingFunction::named(TimingFunction::Name::easeOut)->evaluate(0.5);
    EXPECT_NEAR(row->hoverProgress(), eased, 1e-6);
    // 0.06 + 0.07 = 0.13 seconds is past the end, where progress must be exactly 1 and not run
    // over.
    loop->advance(0.07);
    EXPECT_EQ(row->hoverProgress(), 1);
    leave(*row);
    EXPECT_FALSE(row->hovering());
    loop->advance(0.12);
    EXPECT_EQ(row->hoverProgress(), 0);
}

TEST_F(ShelfRowTest, HoverFillsTheRoundedBackgroundAtSixPercent) {
    auto row = makeRow(collection(Case::pinned, 0, "pin"));
    // A known black text colour makes the expected fill computable: 6 percent black over white is
    // 255 × 0.94 = 239.7, and the tolerance of 2 absorbs rounding.
    QPalette palette = row->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    row->setPalette(palette);
    const QPoint inside(120, 4);  // above the text, below the rounded corner
    EXPECT_EQ(render(*row).pixelColor(inside), QColor(Qt::white));
    enter(*row);
    loop->advance(0.2);
    const QColor hovered = render(*row).pixelColor(inside);
    EXPECT_NEAR(hovered.red(), 255 * 0.94, 2);
    EXPECT_EQ(render(*row).pixelColor(0, 0), QColor(Qt::white)) << "the corner is rounded";
}

TEST_F(ShelfRowTest, HidingTheRowEndsItsHover) {
    auto row = makeRow(collection(Case::pinned, 0, "pin"));
    enter(*row);
    // No leave() is sent here; hiding alone has to clear the hover.
    row->hide();
    EXPECT_FALSE(row->hovering());
}

TEST_F(ShelfRowTest, DestroyingAHoveredRowLeavesNothingRunning) {
    auto row = makeRow(collection(Case::pinned, 0, "pin"));
    enter(*row);
    // Stops inside the 0.12-second ease, so the animation is still running when the row is
    // destroyed. The long advance afterwards gives a leftover timer the chance to fire.
    loop->advance(0.05);
    row.reset();
    loop->advance(1);
    EXPECT_EQ(loop->pendingTimers(), 0u) << "the hover's timer outlived its row";
}

TEST_F(ShelfRowTest, ANewStateInPlaceKeepsTheHoverAndUnchangedThumbnails) {
    auto row = makeRow(collection(Case::group, 3));
    enter(*row);
    loop->advance(0.2);
    // The address is compared later to tell a kept stack from a rebuilt one with equal contents.
    ThumbnailStack* stack = row->stack();
    int second = 0;
    auto more = collection(Case::group, 5);
    row->setCollection(more, [&] { ++second; });
    EXPECT_TRUE(row->hovering());
    EXPECT_EQ(row->hoverProgress(), 1);
    EXPECT_EQ(row->stack(), stack) << "the first three files are the same";
    EXPECT_EQ(row->detail(), "5 files");
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(actions, 0);

    // Without f0 the first three files are f1, f2 and f3, so this time the pictures have to
    // change.
    more.urls.erase(more.urls.begin());
    row->setCollection(more, [] {});
    ASSERT_NE(row->stack(), nullptr);
    EXPECT_EQ(row->stack()->thumbnails().front()->path(), "/files/f1.jpg");
    // Qt keeps a child widget created under an already visible parent hidden until it is shown, so
    // a stack built at this point needs showing explicitly.
    EXPECT_TRUE(row->stack()->isVisible());
    EXPECT_EQ(QRectF(row->stack()->geometry()).topLeft() + row->stack()->box().topLeft(), row->pictureBox().topLeft());

    row->setCollection(collection(Case::pinned, 1, "pin"), [] {});
    EXPECT_EQ(row->stack(), nullptr);
    EXPECT_FALSE(row->symbolTile().isEmpty());
}

TEST_F(ShelfRowTest, ShowingTheRowLoadsItsThumbnails) {
    auto row = makeRow(collection(Case::group, 2));
    ASSERT_EQ(source->starts.size(), 2u);
    EXPECT_EQ(source->starts[0].path, "/files/f0.jpg");
    EXPECT_EQ(source->starts[0].box, 256) << "120 pixels: the small size";
}

}  // namespace
}  // namespace tesselwick
