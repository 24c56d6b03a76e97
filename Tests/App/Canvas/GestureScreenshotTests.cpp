/*
 * Draws the canvas in the middle of gestures and while text is edited, saves the pictures, and
 * checks chosen pixels in them. The fixture lays out a group of four cards with a note and a label
 * beside it, and runs layer animations on the test's own loop, so a picture can wait for their
 * end. The helpers take view points and double them, since the pictures have two pixels to a
 * point. Sample points are picked where no item lies, so a change to the layout means choosing
 * them again.
 */
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>

#include "Canvas/Appearance.h"
#include "GestureFixture.h"
#include "Layers/MainLoopLayerClock.h"
#include "Layers/QtLayerClock.h"
#include "Support/BoardControllerTestAccess.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {

namespace {

// The two string literals are joined at compile time, so the macro has to expand to a literal too.
constexpr const char* kGestureShots = TESSELWICK_SCREENSHOTS_DIR "/../canvas-gestures";

// The view and the editor over it at scale 2.
QImage rendered(CanvasView& view) {
    // 2000 × 1400 pixels hold the 1000 × 700 view that SetUp makes, at scale 2; the two sizes must
    // change together.
    QImage image(2000, 1400, QImage::Format_ARGB32_Premultiplied);
    // Set before rendering, so that the painter works in view points and fills the whole image.
    image.setDevicePixelRatio(2);
    // A new QImage has undefined contents, so it is cleared before painting.
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

// Rendered and saved for review.
QImage shoot(CanvasView& view, const char* name) {
    QImage image = rendered(view);
    keepScreenshot(image, kGestureShots, name);
    return image;
}

QColor pixel(const QImage& image, Point viewPoint) {
    return image.pixelColor(qRound(viewPoint.x * 2), qRound(viewPoint.y * 2));
}

QColor over(QColor top, QColor bottom) {
    // Ordinary blending of a see-through colour over an opaque one; the result is opaque. Black at
    // 0.08 over white gives 1 × (1 − 0.08) = 0.92 in each channel.
    double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

bool near(QColor a, QColor b, int tolerance = 6) {
    // All three channels must be within the tolerance, which is itself allowed; the alpha is not
    // compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Some dark ink (text) inside the rectangle of the image, in view points.
bool hasInk(const QImage& image, const QRect& rect, QColor background) {
    // Goes through image pixels, two to a point. One pixel that is more than 60 away from the
    // background in some channel is enough, which leaves faint shades out. QRect's bottom and
    // right name the last row and column, so the scan ends just before them.
    for (int y = rect.top() * 2; y < rect.bottom() * 2; ++y)
        for (int x = rect.left() * 2; x < rect.right() * 2; ++x)
            if (!near(image.pixelColor(x, y), background, 60)) return true;
    return false;
}

}  // namespace

class GestureScreenshots : public GestureFixture {
public:
    // Layer animations run on the virtual clock, so a shot can show where they end.
    void SetUp() override {
        // The clock is installed before the view opens, so the layers made from here on find the
        // virtual one.
        LayerClock::install(std::make_shared<MainLoopLayerClock>(*loop));
        std::vector<CanvasItem> items{region(2, Rect(0, 0, 484, 540)), note(30, Rect(600, 420, 200, 180)),
                                      label(31, Rect(600, 20, 260, 40))};
        // Cards 10 to 13 fill two columns, 220 apart, and two rows, 234 apart: (32, 72), (252,
        // 72), (32, 306) and (252, 306), all inside group 2.
        for (int i = 0; i < 4; ++i)
            items.push_back(file(10 + i, Rect(32 + (i % 2) * 220.0, 72 + (i / 2) * 234.0, 200, 214), id(2)));
        open(items, Camera({-60, -60}, 1));
        view->resize(1000, 700);
        BoardControllerTestAccess::tidyGridRegions(*controller);
        canvasColor = viewPalette().canvas;
    }
    void TearDown() override {
        // The view goes before the clock its layers ran on. The clock is shared by the whole
        // program, so a normal one is put back; otherwise later tests would keep one tied to this
        // test's loop.
        view.reset();
        LayerClock::install(std::make_shared<QtLayerClock>());
    }
    QColor canvasColor;
};

TEST_F(GestureScreenshots, OverlaysOfTheDrawingGestures) {
    // Marquee: the accent's light fill inside, its stroke on the edge.
    QImage plain = rendered(*view);
    // The press is on empty canvas, right of the group that ends at x = 484, so it starts a
    // marquee and moves no item.
    press({560, 300});
    moveTo({880, 650});
    QImage marquee = shoot(*view, "marquee");
    QColor accent = Appearance::light().accent;
    QColor tint = accent;
    tint.setAlphaF(0.08);
    // This point is inside the marquee but right of the note, which ends at x = 800, so the plain
    // picture shows bare canvas there to blend the tint with.
    Point inside = at({850, 350});
    EXPECT_TRUE(near(pixel(marquee, inside), over(tint, pixel(plain, inside)), 3));
    // On the marquee's top edge, at y = 300. The tolerance is wide because a thin stroke can mix
    // with what lies beside it.
    Point edge = at({700, 300});
    QColor onEdge = marquee.pixelColor(qRound(edge.x * 2), qRound(edge.y * 2));
    EXPECT_TRUE(near(onEdge, accent, 30)) << onEdge.name().toStdString();
    release({880, 650});

    press({560, 300}, Qt::AltModifier);
    // The path runs around the note at (600, 420), so the saved picture shows a lasso with an item
    // inside.
    for (Point p : std::vector<Point>{{900, 300}, {880, 660}, {560, 640}}) moveTo(p, Qt::AltModifier);
    shoot(*view, "lasso");
    release({560, 640}, Qt::AltModifier);

    controller->tool.set(CanvasTool::region);
    press({560, 150});
    moveTo({900, 380});
    QImage regionPreview = shoot(*view, "region-preview");
    // The preview has to differ from the bare canvas, if only slightly: more than 2 in one channel
    // is enough.
    EXPECT_FALSE(near(pixel(regionPreview, at({700, 260})), canvasColor, 2));
    release({560, 150});  // too small to keep at the release point

    controller->tool.set(CanvasTool::connector);
    // From inside the note to inside the label, so the preview has an item at both ends.
    press({700, 500});
    moveTo({720, 40});
    shoot(*view, "connector-preview");
    release({720, 40});
}

TEST_F(GestureScreenshots, GridRoomMidDrag) {
    // The top-left card dragged before the bottom-right one: the others move
    // up and the slot where it will land, bottom left, stays open.
    Point grab = item(10).frame.center();
    // The landing frame is copied now, because card 12 moves out of this slot during the drag.
    Rect landing = item(12).frame;
    // The pointer stops 60 points left of card 13's centre, at x = 352 − 60 = 292, so the dragged
    // card goes before card 13 and not after it.
    Point target{item(13).frame.center().x - 60, item(13).frame.center().y};
    press(grab);
    moveTo({grab.x + 300, grab.y + 400});
    moveTo(target);
    ASSERT_TRUE(view->gridDrag() && view->gridDrag()->target);
    // Counted without the dragged card, the others are 11, 12, 13. Index 2 is between 12 and 13,
    // so card 11 goes to the first slot, card 12 to the second, and the third stays open.
    EXPECT_EQ(view->gridDrag()->index, 2u);
    // Moves the virtual clock on so that the cards making room have arrived before the picture is
    // taken.
    loop->advance(1);
    QImage room = shoot(*view, "grid-room");
    QColor groupBackground = pixel(room, at({item(2).frame.minX() + 12, landing.midY()}));
    // The sample is at x = 32 + 40 = 72. The dragged card, held by its centre at 292, covers 192
    // to 392, so the group's own background must show in the open slot.
    EXPECT_TRUE(near(pixel(room, at({landing.minX() + 40, landing.midY()})), groupBackground));
    EXPECT_EQ(item(11).frame.origin, (Point{32, 72}));
    release(target);
    // The card lands exactly in the slot, not where the pointer let it go.
    EXPECT_EQ(item(10).frame, landing);
}

TEST_F(GestureScreenshots, Editors) {
    struct Case {
        const char* name;
        int n;
        QString text;
    };
    for (const Case& c : {Case{"edit-note", 30, "Buy milk"}, Case{"edit-label", 31, "Ideas"},
                          Case{"edit-group-title", 2, "Holiday photos"}}) {
        SCOPED_TRACE(c.name);
        view->beginEditingText(id(c.n));
        auto* editor = static_cast<QPlainTextEdit*>(view->textEditor().data());
        editor->setPlainText(c.text);
        QImage image = shoot(*view, c.name);
        QRect area = editor->geometry();
        // The background is taken near the editor's bottom right corner, which these short texts
        // do not reach.
        QColor behind = pixel(image, {area.right() - 2.0, area.bottom() - 2.0});
        EXPECT_TRUE(hasInk(image, area, behind));
        // Ends this edit before the next case opens an editor on another item.
        view->endTextEditing();
    }
}

}  // namespace tesselwick::testing
