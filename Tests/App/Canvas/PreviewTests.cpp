/*
 * Tests the quick look of a canvas: which cards it offers, where the panel opens, how keys and
 * focus reach it, and what each viewer shows. A test selects cards and calls quickLookSelection,
 * which makes the view's quickLook object the data source of the one shared PreviewPanel. The
 * first group uses made-up paths and checks order, geometry and control. The second writes real
 * files and lets the media helper decode them, so its pictures arrive later and are awaited with
 * runUntil. As the panel is shared by the tests, each one has to leave it closed and without
 * services.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPainter>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWindow>

#include "PreviewFixture.h"
#include "System/MediaHelperPool.h"
#include "System/PreviewPanel.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {

class CanvasPreview : public CommandsFixture {
public:
    // The panel outlives the test, while its services hold the fixture's loop and workers and
    // sometimes a lambda over a test's local variable. It is closed first, then the services are
    // dropped, so nothing of this test is reached from the next.
    void TearDown() override {
        PreviewPanel& panel = PreviewPanel::shared();
        panel.orderOut();
        panel.setServices({});
    }
    static PreviewPanel& panel() { return PreviewPanel::shared(); }
    // The tests rely on card n having the path /files/n.txt and on its size of 200 by 214.
    CanvasItem at(int n, double x, double y) const { return file(n, Rect(x, y, 200, 214)); }
};

TEST_F(CanvasPreview, ItemsComeInReadingOrderAndPathlessCardsCountButShowNothing) {
    CanvasItem pathless = at(5, 900, 900);
    pathless.path.reset();
    // The cards are handed over out of order. Sorted from top to bottom, then left to right, card
    // 2 precedes card 1 on the same height, and card 4 follows at 100.5. The note lies above them
    // all and would come first if notes counted.
    openActive({at(1, 300, 100), at(2, 100, 100), at(3, 50, 400), at(4, 900, 100.5), pathless, note(6, Rect(0, 0, 200, 180))});
    select({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(view->quickLookItems(), (std::vector<UUID>{id(2), id(1), id(4), id(3), id(5)}));
    EXPECT_EQ(view->quickLook().numberOfPreviewItems(panel()), 5);
    EXPECT_EQ(view->quickLook().previewItem(panel(), 0), "/files/2.txt");
    // Index 4 is the card without a path: it is in range and has its place in the count, but
    // yields no item, just as the indices -1 and 5 outside the range do.
    EXPECT_EQ(view->quickLook().previewItem(panel(), 4), std::nullopt);
    EXPECT_EQ(view->quickLook().previewItem(panel(), -1), std::nullopt);
    EXPECT_EQ(view->quickLook().previewItem(panel(), 5), std::nullopt);
    // Notes and groups alone: nothing opens, and a visible panel closes.
    select({6});
    view->quickLookSelection();
    EXPECT_FALSE(panel().isVisible());
    select({1});
    view->quickLookSelection();
    ASSERT_TRUE(panel().isVisible());
    select({6});
    view->quickLookSelection();
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(CanvasPreview, TheSourceFrameIsTheCardOnScreen) {
    CanvasItem folded = region(7, Rect(2000, 2000, 400, 300));
    folded.isCollapsed = true;
    // With the camera at (-100, -100) and a zoom of 0.5, the card at (100, 50) lands at ((100 +
    // 100) * 0.5, (50 + 100) * 0.5) = (100, 75) in the view, and its 200 by 214 become 100 by 107.
    // The card in the group gives (1066, 1086) the same way.
    openActive({at(1, 100, 50), file(8, Rect(2032, 2072, 200, 214), id(7))}, Camera({-100, -100}, 0.5));
    // Away from the screen's origin, a frame left in view coordinates would no longer equal one in
    // screen coordinates.
    view->move(30, 40);
    const QPoint corner = view->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(view->quickLook().sourceFrameOnScreen(panel(), "/files/1.txt"), QRect(corner + QPoint(100, 75), QSize(100, 107)));
    // Hidden in a collapsed group: from its stored frame.
    EXPECT_EQ(view->quickLook().sourceFrameOnScreen(panel(), "/files/8.txt"), QRect(corner + QPoint(1066, 1086), QSize(100, 107)));
    EXPECT_TRUE(view->quickLook().sourceFrameOnScreen(panel(), "/elsewhere.txt").isEmpty());
    EXPECT_TRUE(view->quickLook().sourceFrameOnScreen(panel(), std::nullopt).isEmpty());
    view->hide();
    EXPECT_TRUE(view->quickLook().sourceFrameOnScreen(panel(), "/files/1.txt").isEmpty());
}

TEST_F(CanvasPreview, OpeningGrowsFromTheCardUnlessMotionIsReduced) {
    openActive({at(1, 100, 50)});
    select({1});
    bool reduce = false;
    // The lambda reads the local variable by reference, so setting it later changes the answer
    // without handing over the services again.
    panel().setServices({loop, workers, nullptr, [&] { return reduce; }});
    view->quickLookSelection();
    EXPECT_EQ(panel().grewFrom(), view->quickLook().sourceFrameOnScreen(panel(), "/files/1.txt"));
    // Without this, the comparison above would also pass if both rectangles were empty.
    EXPECT_FALSE(panel().grewFrom().isEmpty());
    EXPECT_EQ(panel().windowTitle(), "1.txt");
    EXPECT_EQ(panel().currentController(), &view->quickLook());
    panel().orderOut();
    reduce = true;
    view->quickLookSelection();
    EXPECT_TRUE(panel().grewFrom().isEmpty());
}

// The canvas holding the focus drives the panel, even from a child such as the text editor.
TEST_F(CanvasPreview, TheFocusedCanvasDrivesThePanelUnasked) {
    openActive({at(1, 100, 50)});
    select({1});
    auto* child = new QWidget(view.get());
    child->setFocusPolicy(Qt::StrongFocus);
    // A child added to a view that is already shown stays hidden until it is shown itself, and a
    // hidden widget cannot take the focus.
    child->show();
    for (QWidget* focused : {static_cast<QWidget*>(view.get()), child}) {
        QApplication::setActiveWindow(view.get());
        focused->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focused);
        // The panel is brought up directly, not through quickLookSelection, so it has to find its
        // controller from the focus widget.
        panel().makeKeyAndOrderFront();
        EXPECT_EQ(panel().currentController(), &view->quickLook());
        EXPECT_EQ(panel().currentItem(), "/files/1.txt");
        panel().orderOut();
        // Forgetting the controller makes the second round look it up again; otherwise the child's
        // round could pass on what the view's round left behind.
        panel().forget(&view->quickLook());
    }
}

// Left where it was made, the panel opened at the screen's corner, away from
// the app, and untitled under a plain window manager.
TEST_F(CanvasPreview, ThePanelOpensCentredOnTheCanvasWindowAsItsDialog) {
    openActive({at(1, 100, 50)});
    select({1});
    // Reduced motion opens the panel at its final place, so its geometry can be checked at once.
    panel().setServices({loop, workers, nullptr, [] { return true; }});
    const QRect screen = view->screen()->availableGeometry();
    struct Case {
        const char* name;
        QRect window;
        bool centred;
    };
    // The second window starts 200 by 150 short of the screen's bottom right corner, so its
    // centre, 380 by 280 further on, lies outside the screen. A panel centred there could not fit,
    // and staying on the screen takes precedence.
    const Case cases[] = {
        {"room around the window", QRect(screen.topLeft() + QPoint(40, 30), QSize(760, 560)), true},
        {"the window at the screen's edge", QRect(screen.bottomRight() - QPoint(200, 150), QSize(760, 560)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setGeometry(c.window);
        view->quickLookSelection();
        ASSERT_TRUE(panel().isVisible());
        if (c.centred) {
            // Centres are whole pixels, so odd and even sizes may differ by a pixel in each
            // direction.
            EXPECT_LE((panel().geometry().center() - view->geometry().center()).manhattanLength(), 2);
        }
        EXPECT_TRUE(screen.contains(panel().frameGeometry()));
        EXPECT_EQ(panel().screen(), view->screen());
        EXPECT_EQ(panel().windowType(), Qt::Dialog);
        ASSERT_TRUE(panel().windowHandle());
        EXPECT_EQ(panel().windowHandle()->transientParent(), view->windowHandle());
        panel().orderOut();
    }
}

TEST_F(CanvasPreview, KeysStepCloseAndReachTheCanvasFirst) {
    openActive({at(1, 0, 0), at(2, 300, 0), at(3, 600, 0)});
    select({1, 2, 3});
    view->quickLookSelection();
    // The event is delivered before sendEvent returns, so the result tells whether the key was
    // taken: false means it was left for others to handle.
    auto press = [&](int code, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&panel(), &event);
        return event.isAccepted();
    };
    EXPECT_EQ(panel().currentItem(), "/files/1.txt");
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    // The third step has nowhere to go: the panel stays on the last item and does not wrap round
    // to the first.
    press(Qt::Key_Right);
    EXPECT_EQ(panel().currentItem(), "/files/3.txt");
    press(Qt::Key_Left);
    EXPECT_EQ(panel().currentItem(), "/files/2.txt");
    // The selection changes: the panel shows it.
    select({3});
    EXPECT_EQ(panel().currentItem(), "/files/3.txt");
    EXPECT_FALSE(press(Qt::Key_A, "a"));
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(press(Qt::Key_Space, " "));
    EXPECT_FALSE(panel().isVisible());
    view->quickLookSelection();
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    // A canvas going away leaves the panel without a data source.
    view->quickLookSelection();
    view.reset();
    EXPECT_FALSE(panel().isVisible());
    // The data source is reached through the view, so a pointer kept after its end would dangle.
    EXPECT_EQ(panel().dataSource(), nullptr);
}

// Every viewer on real files through the real media helper.
class PreviewViewers : public PreviewFixture {
public:
    std::string jpeg() {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        const QString path = folder.filePath("photo.jpg");
        EXPECT_TRUE(image.save(path, "JPEG", 95));
        return path.toStdString();
    }
    // Each page has its upper half red and the rest blank, so a test can tell a drawn page from an
    // empty one. A new page is begun only between pages, which gives exactly the number asked for.
    std::string pdf(int pages) {
        const QString path = folder.filePath("pages.pdf");
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), QColor(200, 20, 20));
        }
        // Ending the painter completes the document, which must be whole on disk before the helper
        // reads it.
        painter.end();
        return path.toStdString();
    }
    // Shows the one file in the shared panel, driven by a canvas over it.
    PreviewPanel& show(const std::string& path) {
        CanvasItem card = file(1, Rect(0, 0, 200, 214));
        card.path = path;
        openActive({card});
        select({1});
        PreviewPanel& panel = PreviewPanel::shared();
        // The services must be in place before the panel opens, since loading starts then. Running
        // the workers and then the loop is enough for a text to be shown on return; pictures from
        // the helper still have to be awaited.
        panel.setServices({loop, workers, helper, {}});
        view->quickLookSelection();
        workers->runAll();
        loop->runPending();
        return panel;
    }
    // The wanted widget may be the panel's content itself or lie somewhere inside it. The result
    // is null if it is neither.
    template <typename Widget>
    Widget* find(PreviewPanel& panel) {
        Widget* widget = qobject_cast<Widget*>(panel.content());
        return widget ? widget : panel.content()->findChild<Widget*>();
    }
};

TEST_F(PreviewViewers, TextsAreReadCappedAndShownPlain) {
    const QByteArray desktop = "[Desktop Entry]\nExec=rm -rf ~\n<b>not bold</b>\n";
    struct Case {
        const char* name;
        std::string path;
        QString shown;
    };
    const std::string script = write("run.sh", "#!/bin/sh\necho hi\n");
    const QByteArray lines = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde\n";
    ::chmod(script.c_str(), 0755);
    const Case cases[] = {
        {"a desktop entry", write("app.desktop", desktop), QString::fromUtf8(desktop)},
        {"a script with the execute bit", script, "#!/bin/sh\necho hi\n"},
        {"a long text, cut at 1 MiB", write("long.txt", lines.repeated(PreviewPanel::kTextLimit / lines.size() + 1)),
         QString::fromLatin1(lines.repeated(PreviewPanel::kTextLimit / lines.size() + 1).left(PreviewPanel::kTextLimit))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewPanel& panel = show(c.path);
        EXPECT_EQ(panel.viewer(), PreviewPanel::Viewer::text);
        auto* text = find<QPlainTextEdit>(panel);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->isReadOnly());
        // The comparison is on the exact text, so the tags in the desktop entry must survive as
        // typed and not be taken for formatting.
        EXPECT_EQ(text->toPlainText(), c.shown);
        panel.orderOut();
    }
    // Something that is not a regular file under a text's name: the icon view.
    const std::string fifo = folder.filePath("pipe.txt").toStdString();
    // Opening a pipe to read blocks until something writes to it, so the panel must find out what
    // kind of file it is before it reads.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(show(fifo).viewer(), PreviewPanel::Viewer::other);
}

// The text view, which has the focus, would scroll on Space: the canvas's
// delegate sees the key first and closes the panel; other keys reach the view.
TEST_F(PreviewViewers, SpaceInTheTextViewClosesThePanel) {
    PreviewPanel& panel = show(write("notes.txt", QByteArray("a line\n").repeated(400)));
    auto* text = find<QPlainTextEdit>(panel);
    ASSERT_TRUE(text);
    auto send = [&](int code, const QString& typed) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, typed);
        // The key goes to the text view, as it would with the focus there, and not to the panel;
        // this way the route past the view is tested.
        QCoreApplication::sendEvent(text, &event);
    };
    send(Qt::Key_PageDown, {});
    EXPECT_GT(text->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(panel.isVisible());
    send(Qt::Key_Space, " ");
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PreviewViewers, UnknownFilesShowIconNameAndSize) {
    PreviewPanel& panel = show(write("data.unknownthing", QByteArray(2048, '\0')));
    EXPECT_EQ(panel.viewer(), PreviewPanel::Viewer::other);
    QStringList texts;
    for (QLabel* label : panel.content()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("data.unknownthing"));
    // The expected size is formatted by the same locale call, so the test does not depend on the
    // language of the machine.
    EXPECT_TRUE(texts.contains(QLocale().formattedDataSize(2048)));
    EXPECT_EQ(panel.windowTitle(), "data.unknownthing");
}

TEST_F(PreviewViewers, ImagesAndPDFPagesComeFromTheHelper) {
    PreviewPanel& panel = show(jpeg());
    ASSERT_EQ(panel.viewer(), PreviewPanel::Viewer::image);
    // The viewer is chosen at once, but its label stays empty until the helper answers. The label
    // is looked up again on each pass in case the content was replaced.
    ASSERT_TRUE(loop->runUntil([&] { return !find<QLabel>(panel)->pixmap().isNull(); }));
    QImage shown = find<QLabel>(panel)->pixmap().toImage();
    QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG is lossy, so the flat colour may come back a few levels off.
    EXPECT_NEAR(centre.red(), 30, 8);
    EXPECT_NEAR(centre.blue(), 200, 8);

    PreviewPanel& pages = show(pdf(3));
    ASSERT_EQ(pages.viewer(), PreviewPanel::Viewer::pdf);
    auto pageLabels = [&] {
        // Only the direct children are pages; a label nested inside one would spoil the count and
        // the indices.
        auto* area = qobject_cast<QScrollArea*>(pages.content());
        return area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    };
    auto rendered = [&](int page) { return pageLabels().size() > page && !pageLabels()[page]->pixmap().isNull(); };
    ASSERT_TRUE(loop->runUntil([&] { return rendered(0); }));
    EXPECT_EQ(pageLabels().size(), 3);
    QImage page = pageLabels().front()->pixmap().toImage();
    // A quarter of the way down is the middle of the red upper half.
    EXPECT_GT(page.pixelColor(page.width() / 2, page.height() / 4).red(), 150);
    EXPECT_LT(page.pixelColor(page.width() / 2, page.height() / 4).green(), 100);
    // The last page is asked for once it scrolls into view.
    EXPECT_FALSE(rendered(2));
    auto* bar = qobject_cast<QScrollArea*>(pages.content())->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(loop->runUntil([&] { return rendered(2); }));

    // A file the helper cannot read falls back to the icon view.
    PreviewPanel& broken = show(write("broken.jpg", "not a jpeg"));
    ASSERT_TRUE(loop->runUntil([&] { return broken.viewer() == PreviewPanel::Viewer::other; }));
}

// The panel grows from the card as it opens; a page that arrives meanwhile
// was drawn at the card's size, a thumbnail in the middle of the panel.
TEST_F(PreviewViewers, APDFPageFillsThePanelAsAPictureDoesThoughThePanelStillGrows) {
    PreviewPanel& panel = show(pdf(2));
    ASSERT_EQ(panel.viewer(), PreviewPanel::Viewer::pdf);
    QPropertyAnimation* growth = nullptr;
    // The test needs the panel still growing, so it looks for the animation that is running; its
    // end value is the size the panel will come to rest at.
    for (auto* animation : panel.findChildren<QPropertyAnimation*>())
        if (animation->state() == QAbstractAnimation::Running) growth = animation;
    ASSERT_TRUE(growth) << "the panel grows from its card";
    const QSize resting = growth->endValue().toRect().size();
    auto firstPage = [&] {
        auto* area = qobject_cast<QScrollArea*>(panel.content());
        const QList<QLabel*> pages = area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        return pages.isEmpty() ? nullptr : pages.front();
    };
    ASSERT_TRUE(loop->runUntil([&] { return firstPage() && !firstPage()->pixmap().isNull(); }));
    const QSize page = firstPage()->pixmap().deviceIndependentSize().toSize();
    // The card is 200 by 214, so a page fitted to it could not reach 500 on its longer side. The
    // next check ties the page to the resting size, within a pixel of rounding.
    EXPECT_GE(std::max(page.width(), page.height()), 500);
    EXPECT_NEAR(std::max(page.width(), page.height()), std::max(resting.width(), resting.height()), 1);

    // At rest, the panel as a user sees it: the page's red half fills the
    // width, so about a third of the panel is red (a thumbnail would be a dot).
    growth->setCurrentTime(growth->duration());
    QImage shown;
    auto redShare = [&] {
        QCoreApplication::processEvents();  // pending layouts settle before the grab
        shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        qsizetype red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // The comparison adds 1 for a red pixel and 0 otherwise. The page's red (200, 20,
                // 20) passes, while white fails on green and blue.
                red += pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 80;
            }
        return double(red) / double(std::max<qsizetype>(1, qsizetype(shown.width()) * shown.height()));
    };
    // The limit of 0.2 lies well under the expected third, which leaves room for margins and
    // frames. The last grab stays in the outer variable and is the one kept as a screenshot.
    EXPECT_TRUE(loop->runUntil([&] { return redShare() > 0.2; })) << "red share " << redShare();
    keepScreenshot(shown, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, "pdf-preview");
}

TEST_F(PreviewViewers, AVideoShowsAFrameAndItsDuration) {
    const QString clip = folder.filePath("clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=blue:s=160x120:d=3", "-pix_fmt", "yuv420p", clip});
    // A missing program makes waitForFinished return false, so the test is skipped and not failed
    // where ffmpeg is not installed.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) GTEST_SKIP() << "no ffmpeg to make the clip";
    PreviewPanel& panel = show(clip.toStdString());
    ASSERT_EQ(panel.viewer(), PreviewPanel::Viewer::video);
    ASSERT_TRUE(loop->runUntil([&] {
        auto labels = panel.content()->findChildren<QLabel*>();
        // The viewer is ready once it has two labels, the frame first and the duration second; the
        // clip of three seconds must then read 0:03.
        return labels.size() == 2 && !labels[0]->pixmap().isNull();
    }));
    auto labels = panel.content()->findChildren<QLabel*>();
    EXPECT_EQ(labels[1]->text(), "0:03");
    QImage frame = labels[0]->pixmap().toImage();
    EXPECT_GT(frame.pixelColor(frame.width() / 2, frame.height() / 2).blue(), 150);
}

}  // namespace tesselwick::testing
