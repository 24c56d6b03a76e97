#include <QPainter>

#include "Canvas/QuietTransaction.h"
#include "CanvasViewFixture.h"
#include "Layers/LayerRenderer.h"

namespace tesselwick::testing {

namespace {

QImage render(CanvasView& view) {
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    LayerRenderer::render(painter, *view.rootLayer(), 0);
    return image;
}

// The largest channel difference between two pictures, and where.
int largestDifference(const QImage& a, const QImage& b, QPoint& where) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                              std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            if (d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
        }
    }
    return largest;
}

}  // namespace

class GroupTints : public CanvasViewFixture {
public:
    // A large group of cards; a group overlapping its corner, painted after it;
    // a group over a card that is painted before it; a small group.
    void makeBoard() {
        std::vector<CanvasItem> items{region(1, Rect(0, 0, 1500, 1000)), region(10, Rect(1400, 900, 700, 500)),
                                      region(20, Rect(-900, 0, 700, 900)), region(30, Rect(0, 1100, 200, 120))};
        items[1].color = CanvasColor::green;
        items[2].color = CanvasColor::red;
        for (int i = 0; i < 6; ++i) items.push_back(file(2 + i, Rect(20 + i * 220.0, 60, 200, 214), id(1)));
        CanvasItem under = file(21, Rect(-700, 100, 200, 214));
        under.z = -2;  // groups lie at -1
        items.push_back(under);
        seed(items);
        makeView(true);
        loop->runPending();
    }

    ItemLayer& layer(int n) { return *liveLayers().at(id(n)); }

    // The same view with every group painting its own background over a canvas the root fills.
    QImage renderUnaided() {
        gridLayer()->paintsCanvas = false;
        {
            QuietTransaction quiet;
            view->rootLayer()->setBackgroundColor(layerColor(viewPalette().canvas));
        }
        QImage image = render(*view);
        gridLayer()->paintsCanvas = true;
        {
            QuietTransaction quiet;
            view->rootLayer()->setBackgroundColor(LayerColor::clear());
        }
        return image;
    }
};

TEST_F(GroupTints, TintsPaintedWithTheGridLookLikeTheGroupsOwn) {
    struct Case {
        Point origin;
        double zoom;
        bool dark;
    };
    const Case cases[] = {
        {{-40, -40}, 1, false},      {{-13.3, -27.9}, 1, false}, {{-1000.25, -60.5}, 1.37, false},
        {{-950, -50.3}, 0.72, true}, {{-40.6, -40.2}, 1, true},  {{250.7, 330.1}, 1.9, false},
    };
    makeBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin.x << ", " << c.origin.y << " zoom " << c.zoom
                                          << (c.dark ? " dark" : " light"));
        view->setPalette(c.dark ? darkQPalette() : QPalette());
        view->setCamera(Camera(c.origin, c.zoom), false);
        loop->runPending();
        render(*view);
        QImage aided = render(*view);  // a second frame, with the first frame's groups already marked
        // The big group is left to the grid; the others paint their own.
        EXPECT_TRUE(layer(1).tintedByGrid);
        EXPECT_TRUE(layer(1).backgroundColor().isClear());
        for (int n : {10, 30}) EXPECT_FALSE(liveLayers().count(id(n)) && layer(n).tintedByGrid) << n;
        if (liveLayers().count(id(21))) {
            EXPECT_FALSE(layer(20).tintedByGrid);
        }
        QImage unaided = renderUnaided();
        EXPECT_FALSE(layer(1).tintedByGrid);
        EXPECT_EQ(layer(1).backgroundColor(), layer(1).regionTint);
        QPoint where;
        EXPECT_LE(largestDifference(aided, unaided, where), 2) << "at " << where.x() << ", " << where.y();
    }
}

}  // namespace tesselwick::testing
