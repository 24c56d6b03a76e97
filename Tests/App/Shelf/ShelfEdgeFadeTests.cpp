#include <gtest/gtest.h>

#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

#include "Shelf/ShelfEdgeFade.h"
#include "Shelf/ShelfGrid.h"
#include "Shelf/ShelfGridItem.h"
#include "Shelf/ShelfRow.h"
#include "ShelfContentFixture.h"

namespace tesselwick {
namespace {

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// An opened folder of pictures in one flat colour each, read from the
// panel's own window pixels: what its partial repaints left there, not a
// fresh render of the whole panel.
class ShelfEdgeFadeTest : public ::testing::Test, protected testing::ShelfContentFixture {
protected:
    static constexpr int kTolerance = 24;  // summed over the three channels
    static constexpr int kPictures = 24;   // a folder's collection holds no more

    ShelfEdgeFadeTest() {
        for (int n = 0; n < kPictures; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Photos/pic-%02d.png", n);
            const QColor colour = QColor::fromHsv(7 + 15 * n, 255, 230);
            writeImage(name, colour);
            source->colours[path(name)] = colour;
        }
        source->colours[path("Photos/red.png")] = Qt::red;
        source->colours[path("Photos/blue.png")] = Qt::blue;
        openBoard();
        for (ShelfRow* row : content()->body()->findChildren<ShelfRow*>()) {
            if (row->collection().title != "Photos") continue;
            // The click replaces the list, this row with it.
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            settle();
            break;
        }
    }

    ShelfGrid* grid() const { return content() ? dynamic_cast<ShelfGrid*>(content()->body()) : nullptr; }
    QWidget* viewport() const { return grid()->viewport(); }
    const QScrollBar& bar() const { return *grid()->verticalScrollBar(); }
    bool cutAtTop() const { return bar().value() > bar().minimum(); }
    bool cutAtBottom() const { return bar().value() < bar().maximum(); }

    void wheel(int notches) {
        const QPointF at(viewport()->width() / 2.0, viewport()->height() / 2.0);
        QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport(), &event);
        settle();
    }

    // The panel's window as it stands after its repaints.
    QImage window() const {
        QApplication::processEvents();
        return panel->screen()->grabWindow(panel->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QColor at(const QImage& image, QPoint inViewport) const {
        const double scale = static_cast<double>(image.width()) / panel->width();
        const QPoint point = viewport()->mapTo(panel.get(), inViewport);
        return image.pixelColor(qRound(point.x() * scale), qRound(point.y() * scale));
    }
    // Where a tile's picture lies in the viewport, clear of its rounded corners and outline.
    QRect picture(const ShelfGridItem& tile) const {
        const int corner = static_cast<int>(ShelfGridItem::kCornerRadius);
        return tile.thumbnailRect().toAlignedRect().adjusted(corner, 2, -corner, -2).translated(
            tile.mapTo(viewport(), QPoint()));
    }

    // Every picture shows its own colour wherever the fade of a cut edge
    // does not reach, whole tiles and tiles the view cuts alike.
    void expectOwnColoursClearOfTheFade(const std::string& when) {
        SCOPED_TRACE(when);
        const QImage image = window();
        const int top = cutAtTop() ? ShelfEdgeFade::kLength : 0;
        const int bottom = viewport()->height() - (cutAtBottom() ? ShelfEdgeFade::kLength : 0);
        int tiles = 0;
        for (const ShelfGridItem* tile : grid()->tiles()) {
            ASSERT_TRUE(source->colours.contains(tile->path())) << tile->path();
            const QColor want = source->colours.at(tile->path());
            const QRect area = picture(*tile);
            const int from = std::max(area.top(), top);
            const int to = std::min(area.bottom(), bottom - 1);
            if (from > to) continue;
            ++tiles;
            // One report per tile: its first wrong pixel.
            [&] {
                for (int y = from; y <= to; ++y)
                    for (int x = area.left(); x <= area.right(); x += 2) {
                        const QColor seen = at(image, {x, y});
                        ASSERT_LE(distance(seen, want), kTolerance)
                            << tile->path() << " at (" << x << ", " << y << ") of the view shows "
                            << seen.name().toStdString() << ", its picture is " << want.name().toStdString();
                    }
            }();
        }
        EXPECT_GE(tiles, 2) << "pictures in view";
    }

    // Where a picture runs across a cut edge, it gives way to the window
    // colour: all but gone at the edge, half way through the fade's middle.
    // Counts the edges it could look at.
    void expectFadeAtTheCutEdges(int& topsSeen, int& bottomsSeen) {
        const QImage image = window();
        const QColor background = panel->palette().color(QPalette::Window);
        const int height = viewport()->height();
        const int length = ShelfEdgeFade::kLength;
        for (const ShelfGridItem* tile : grid()->tiles()) {
            const QColor want = source->colours.at(tile->path());
            const QRect area = picture(*tile);
            const int x = area.center().x();
            struct Edge {
                bool cut;
                int edge, middle, past;  // rows of the view
                int& seen;
            };
            for (const Edge& e : {Edge{cutAtTop(), 0, length / 2, length + 1, topsSeen},
                                  Edge{cutAtBottom(), height - 1, height - 1 - length / 2, height - 2 - length,
                                       bottomsSeen}}) {
                if (!e.cut || !area.contains(x, e.edge) || !area.contains(x, e.past)) continue;
                ++e.seen;
                const int full = distance(want, background);
                const QColor edge = at(image, {x, e.edge});
                const QColor middle = at(image, {x, e.middle});
                EXPECT_LT(distance(edge, background), full / 6) << edge.name().toStdString();
                EXPECT_GT(distance(middle, background), full / 4) << middle.name().toStdString();
                EXPECT_GT(distance(middle, want), full / 4) << middle.name().toStdString();
                EXPECT_LE(distance(at(image, {x, e.past}), want), kTolerance);
            }
        }
    }
};

TEST_F(ShelfEdgeFadeTest, PicturesKeepTheirColoursWhileTheWheelScrollsDownAndBackAndOnlyCutEdgesFade) {
    ASSERT_NE(grid(), nullptr);
    ASSERT_EQ(grid()->paths().size(), 24u);
    ASSERT_GT(bar().maximum(), 2 * viewport()->height());
    EXPECT_FALSE(cutAtTop());
    expectOwnColoursClearOfTheFade("freshly opened");

    int topsSeen = 0, bottomsSeen = 0;
    for (int step = 0; step < 100 && cutAtBottom(); ++step) {
        wheel(-1);
        expectOwnColoursClearOfTheFade("scrolled down to " + std::to_string(bar().value()));
        expectFadeAtTheCutEdges(topsSeen, bottomsSeen);
    }
    EXPECT_FALSE(cutAtBottom()) << "the wheel reached the last row";
    for (int step = 0; step < 100 && cutAtTop(); ++step) {
        wheel(1);
        expectOwnColoursClearOfTheFade("scrolled back up to " + std::to_string(bar().value()));
        expectFadeAtTheCutEdges(topsSeen, bottomsSeen);
    }
    EXPECT_EQ(bar().value(), 0);
    expectOwnColoursClearOfTheFade("back at the top");
    EXPECT_GT(topsSeen, 0) << "a picture ran across the cut top edge";
    EXPECT_GT(bottomsSeen, 0) << "a picture ran across the cut bottom edge";
}

}  // namespace
}  // namespace tesselwick
