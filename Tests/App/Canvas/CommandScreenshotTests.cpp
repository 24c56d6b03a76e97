/*
 * Renders canvas menus, the drag image and the preview panel into screenshots, and checks some of
 * them by counting pixels close to an expected colour. Each picture goes through save(), which
 * stores it and hands it back, so a test can measure exactly what was written. For previews the
 * fixture opens a board with one card, selects it and waits until a condition given by the test
 * says the panel is ready. Grabbing earlier could catch a panel without its content.
 */
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "PreviewFixture.h"
#include "System/MediaHelperPool.h"
#include "System/PreviewPanel.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {

namespace {

// Joined to the macro as one literal at compile time; the path leads to a folder beside the common
// screenshot folder.
constexpr const char* kShots = TESSELWICK_SCREENSHOTS_DIR "/../canvas-commands";

QImage save(const QImage& image, const char* name) {
    keepScreenshot(image, kShots, name);
    return image;
}

// A menu at its own size.
QImage shot(QMenu& menu, const char* name) {
    // These menus are grabbed without being popped up, so they have to be given their size first.
    menu.adjustSize();
    return save(menu.grab().toImage(), name);
}

// The panel as it is on screen.
QImage shot(PreviewPanel& panel, const char* name) {
    // Lets pending layout and paint events run before the grab.
    QCoreApplication::processEvents();
    return save(panel.grab().toImage(), name);
}

// How many pixels lie within `tolerance` of the colour on every channel.
int pixelsNear(const QImage& image, QColor colour, int tolerance = 12) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Each comparison adds 0 or 1. With the default tolerance and a red of 30, values from
            // 18 to 42 pass, and green and blue must pass too.
            count += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                     std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

QColor qColor(CanvasColor colour) {
    RGBColor rgb = canvasColorRGB(colour);
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue));
}

}  // namespace

class CommandScreenshots : public PreviewFixture {
public:
    // Returns the shared panel, which the next call reuses, so grab it before previewing another
    // file.
    PreviewPanel& preview(const std::string& path, const std::function<bool(PreviewPanel&)>& ready) {
        CanvasItem card = file(1, Rect(0, 0, 200, 214));
        card.path = path;
        openActive({card});
        select({1});
        PreviewPanel& panel = PreviewPanel::shared();
        // The panel may still be up from an earlier preview; it is taken down and put back to a
        // known size.
        panel.orderOut();
        panel.resize(720, 540);
        // Shown at once, at its own size: no growth from the card.
        panel.setServices({loop, workers, helper, [] { return true; }});
        view->quickLookSelection();
        workers->runAll();
        // Work queued while the loop runs needs the workers again, so they are run on each check.
        // If the wait fails, the expectation records it and the panel is still returned.
        EXPECT_TRUE(loop->runUntil([&] {
            workers->runAll();
            return ready(panel);
        }));
        return panel;
    }
};

TEST_F(CommandScreenshots, MenusAndTheDragImage) {
    openActive({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214)), note(3, Rect(600, 0, 200, 180))});
    // Keeps the menu the same whether or not a media engine is installed.
    viewSettings().setMediaEngineAvailable([] { return false; });
    select({1, 2});
    shot(*view->menu(at({100, 100})), "menu-files");
    // Held in a variable because `colors` below points into this menu.
    auto noteMenu = view->menu(at({650, 100}));
    shot(*noteMenu, "menu-note");
    QMenu* colors = submenuNamed(*noteMenu, "Color");
    ASSERT_TRUE(colors);
    EXPECT_GT(pixelsNear(shot(*colors, "menu-note-color"), qColor(CanvasColor::red)), 20);
    shot(*view->menu(at({900, 600})), "menu-empty");

    std::unique_ptr<QDrag> drag = view->fileDrag(ids({1, 2}));
    ASSERT_TRUE(drag);
    save(drag->pixmap().toImage(), "drag-image");
    // The drag is never started, so the test still owns it and destroys it here.
    drag.reset();
}

TEST_F(CommandScreenshots, Previews) {
    QImage photo(480, 320, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 200));
    const QString jpeg = folder.filePath("photo.jpg");
    ASSERT_TRUE(photo.save(jpeg, "JPEG", 95));
    QImage image = shot(preview(jpeg.toStdString(),
                                [](PreviewPanel& p) {
                                    auto* label = qobject_cast<QLabel*>(p.content());
                                    return label && !label->pixmap().isNull();
                                }),
                        "preview-image");
    EXPECT_GT(pixelsNear(image, QColor(30, 90, 200)), 1000);

    const QString pdf = folder.filePath("pages.pdf");
    {
        // The inner block matters: the painter is destroyed first, then the writer, and the file
        // is complete before it is previewed.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        for (int page = 0; page < 3; ++page) {
            // The writer begins on a page of its own, so two calls make three pages.
            if (page > 0) writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 3), QColor(200, 20, 20));
        }
    }
    // Waits for the first label found to have its picture, not for all of them.
    image = shot(preview(pdf.toStdString(), [](PreviewPanel& p) {
                     auto labels = p.content()->findChildren<QLabel*>();
                     return !labels.isEmpty() && !labels.front()->pixmap().isNull();
                 }),
                 "preview-pdf");
    EXPECT_GT(pixelsNear(image, QColor(200, 20, 20), 20), 1000);

    // The tags are there to be seen literally in the screenshot; the test itself checks which
    // viewer was chosen.
    shot(preview(write("notes.txt", "Plain text shown as written.\n<b>never bold</b>\n"),
                 [](PreviewPanel& p) { return p.viewer() == PreviewPanel::Viewer::text; }),
         "preview-text");
    // Neither the extension nor the repeated byte 1 suggests a known kind, so the panel must fall
    // back to its `other` viewer.
    shot(preview(write("archive.unknownthing", QByteArray(4096, '\1')),
                 [](PreviewPanel& p) { return p.viewer() == PreviewPanel::Viewer::other; }),
         "preview-other");
}

}  // namespace tesselwick::testing
