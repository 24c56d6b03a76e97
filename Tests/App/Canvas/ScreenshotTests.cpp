/*
 * Renders a whole canvas view and compares single pixels with colours worked out from its palette.
 * A test seeds a board under a known camera, lets thumbnails or worker jobs finish, and renders.
 * To find a pixel, subtract the camera's origin from the board position, multiply by the zoom, and
 * double the result for the image's scale.
 */
#include <QDir>
#include <QPainter>

#include "CanvasViewFixture.h"
#include "ViewRendering.h"

namespace tesselwick::testing {

namespace {

void expectNear(QColor actual, QColor expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
}

// The opacity is the top colour's own alpha and the bottom counts as opaque: a channel of 1 at
// alpha 0.25 over 0 gives 0.25.
QColor over(QColor top, QColor bottom) {
    double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

}  // namespace

class CanvasScreenshots : public CanvasViewFixture {
public:
    // Cards with thumbnails, notes, a label and a connector, the view's origin at (-40, -40).
    void makeBoard() {
        record.camera = Camera({-40, -40}, 1);
        CanvasItem line;
        line.id = id(20);
        line.kind = ItemKind::connector;
        line.fromID = id(10);
        line.toID = id(11);
        seed({file(1, Rect(200, 100, 200, 214)), file(2, Rect(420, 100, 200, 214)), note(10, Rect(200, 420, 160, 160)),
              note(11, Rect(600, 420, 160, 160)), label(12, Rect(200, 640, 300, 40)), line});
        makeView(true);
        // The size is read again on each pass, so a request that an answer sets off is answered as
        // well.
        for (std::size_t i = 0; i < thumbnailSource->started.size(); ++i)
            thumbnailSource->answer(i, solidImage(0xff2080e0, 256, 200));
        loop->runPending();
    }
};

TEST_F(CanvasScreenshots, BoardLightAndDark) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        makeBoard();
        if (dark) view->setPalette(darkQPalette());
        QImage image = renderView(*view, dark ? "board-dark" : "board-light");
        // Read after the palette change, so the expected colours follow the look being drawn.
        QColor canvas = viewPalette().canvas;
        // View point (40, 40) is board (0, 0): a dot; half a step on, bare canvas.
        expectNear(image.pixelColor(80, 80), over(viewPalette().gridDot, canvas), 12, "dot");
        expectNear(image.pixelColor(112, 112), canvas, 1, "canvas between dots");
        // A thumbnail, in the card's thumbnail area.
        expectNear(image.pixelColor(2 * (40 + 300), 2 * (40 + 100 + 90)), QColor(0x20, 0x80, 0xe0), 6, "thumbnail");
        // The next pass seeds and builds its view from the start.
        view.reset();
    }
}

TEST_F(CanvasScreenshots, Connectors) {
    makeBoard();
    QImage image = renderView(*view, "connectors");
    // The line runs from (366, 500) to (594, 500) on the board.
    QColor line = over(viewPalette().connector, viewPalette().canvas);
    // Board x 480 is halfway between 366 and 594, clear of both ends of the line.
    expectNear(image.pixelColor(2 * (40 + 480), 2 * (40 + 500)), line, 12, "connector mid-line");
}

TEST_F(CanvasScreenshots, Overview) {
    // At this zoom the board is expected to switch to its overview, drawn as one image.
    record.camera = Camera({-200, -200}, 0.09);
    seed(cards(400, 20));
    makeView(true);
    // The workers go first and the loop after them; only then is the overview layer expected to
    // hold its image.
    workers->runAll();
    loop->runPending();
    ASSERT_TRUE(overview().isOn());
    ASSERT_FALSE(overviewLayer()->contents().isNull());
    QImage image = renderView(*view, "overview");
    // The first card's icon square, in its thumbnail area (board 100, 78).
    QPoint probe(static_cast<int>(2 * 0.09 * (200 + 100)), static_cast<int>(2 * 0.09 * (200 + 78)));
    // The probe works out to pixel (54, 50): 0.18 * 300 is 54, and 0.18 * 278 is 50.04, cut to 50.
    expectNear(image.pixelColor(probe), over(viewPalette().category(FileCategory::other), viewPalette().canvas), 8,
               "category colour");
}

}  // namespace tesselwick::testing
