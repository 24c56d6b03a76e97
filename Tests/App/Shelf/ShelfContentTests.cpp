/*
 * Drives the Shelf's content through its widgets and checks what a user would see: rows, grids,
 * bars, texts, sizes and pixels. A typical test opens the fixture's board, clicks or types, lets
 * settle() run the loop, and then reads the display state and the widgets again. The helpers look
 * widgets up anew at each call, because a change of state can replace the body. Where a test is
 * about timing, it steps the loop itself, so that it can look before the work is done or halfway
 * through a transition.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "Canvas/BoardDocument.h"
#include "Shelf/ShelfBackBar.h"
#include "Shelf/ShelfEdgeFade.h"
#include "Shelf/ShelfGrid.h"
#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfRow.h"
#include "Shelf/ShelfSearchField.h"
#include "ShelfContentFixture.h"
#include "Support/PixelProbes.h"
#include "Support/Screenshots.h"

namespace tesselwick {
namespace {

using State = ShelfContent::DisplayState;
using Paths = std::vector<std::string>;

// Some pixel of the rectangle (points of a scale-2 image) stands out from the window colour.
bool hasInk(const QImage& image, QRect points, QColor background, int threshold = 90) {
    // The image has two pixels per point, and QRect's right and bottom are inclusive. A bar at
    // (10, 10) of 252 by 30 points covers pixels 20 to 523 across and 20 to 79 down. Parts outside
    // the image are skipped.
    const QRect pixels(points.topLeft() * 2, points.size() * 2);
    for (int y = std::max(0, pixels.top()); y <= pixels.bottom() && y < image.height(); ++y)
        for (int x = std::max(0, pixels.left()); x <= pixels.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, so the threshold is on a scale from 0 to
            // 765 and alpha plays no part.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > threshold)
                return true;
        }
    return false;
}

// An underdamped spring from rest, by its response and damping fraction.
double spring(double response, double damping, double t) {
    // Goes from 0 at time 0 toward 1. The damping must be below 1, since at 1 the damped frequency
    // is 0 and the last line divides by it. With response 0.36 and damping 0.88, the value after
    // 0.1 seconds is about 0.56.
    const double omega = 2 * M_PI / response;
    const double damped = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-damping * omega * t) *
                   (std::cos(damped * t) + damping * omega / damped * std::sin(damped * t));
}

// GoogleTest makes a new instance for each test, so no board, pin or opened collection carries
// over from one to the next.
class ShelfContentTest : public ::testing::Test, protected testing::ShelfContentFixture {
protected:
    // The list's rows from top to bottom, or none when there is no content or it shows a grid.
    // They are sorted by position because findChildren() follows the object tree, not the layout.
    std::vector<ShelfRow*> rows() const {
        std::vector<ShelfRow*> found;
        if (!content() || content()->displayState() != State::list) return found;
        for (ShelfRow* row : content()->body()->findChildren<ShelfRow*>()) found.push_back(row);
        std::sort(found.begin(), found.end(), [](ShelfRow* a, ShelfRow* b) { return a->y() < b->y(); });
        return found;
    }
    std::vector<std::string> rowTitles() const {
        std::vector<std::string> titles;
        for (ShelfRow* row : rows()) titles.push_back(row->title().toStdString());
        return titles;
    }
    // Null when the list is not shown or has no such row. click() reports a null widget as a
    // failure.
    ShelfRow* row(const std::string& id) const {
        for (ShelfRow* row : rows()) {
            if (row->collection().id() == id) return row;
        }
        return nullptr;
    }
    // Null in the list state, where the body is a scroll area of rows. gridFiles() uses the result
    // unchecked, so a test should be sure of a grid first.
    ShelfGrid* grid() const { return content() ? dynamic_cast<ShelfGrid*>(content()->body()) : nullptr; }
    Paths gridFiles() const {
        Paths names;
        // Keeps what follows the last slash: "/a/b/notes.txt" gives "notes.txt". Without a slash,
        // npos + 1 wraps to 0 and the whole string is kept.
        for (const std::string& path : grid()->paths()) names.push_back(path.substr(path.rfind('/') + 1));
        return names;
    }
    std::string folderID(const std::string& title) const {
        for (const auto& collection : ShelfCollection::collections(*shelf, model->current.get().get())) {
            // The title alone is not enough: each source folder of the board also has a group of
            // the same name, with an id of its own.
            if (collection.title == title && collection.kind.which == ShelfCollection::Kind::Case::folder) {
                return collection.id();
            }
        }
        return "";
    }
    std::optional<UUID> groupID(const std::string& title) const {
        for (const CanvasItem& group : model->current.get()->groups()) {
            if (group.text == title) return group.id;
        }
        return std::nullopt;
    }
    void click(QWidget* widget) {
        // A failed ASSERT leaves only this helper; the test goes on with its next line, though it
        // is marked as failed.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        settle();
    }
    void type(const QString& text) {
        QLineEdit* edit = content()->searchEdit();
        // The field is emptied and filled before one settle(), so the clock doesn't move while the
        // query is briefly empty.
        edit->clear();
        edit->insert(text);
        settle();
    }
    // Escape as the panel's window receives it.
    void pressEscape() {
        panel->activateWindow();
        // A window's shortcut fires only while that window is active, so Qt is told outright
        // instead of relying on the platform to activate it.
        QApplication::setActiveWindow(panel.get());
        QTest::keyClick(panel.get(), Qt::Key_Escape);
        settle();
    }

    // Drag events keep only a pointer to this data, so the caller must hold it until the events
    // have been sent.
    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls(list);
        return mime;
    }
    bool dragEnter(const QMimeData& mime) {
        QDragEnterEvent event(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
    // Each use follows a dragEnter() with the same data, the order in which a real drag arrives.
    bool drop(const QMimeData& mime) {
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
    // In the controller's own order, newest first, which the tests compare as it is.
    Paths pins() const {
        Paths paths;
        for (const PinnedFile& pin : shelf->pinned()) paths.push_back(pin.path);
        return paths;
    }

    QImage screenshot(const char* name) {
        QImage image(panel->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 2, render() draws in points while the image holds pixels: the panel's
        // 272 by 480 becomes 544 by 960, as checked below. What the panel doesn't paint stays
        // transparent.
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        panel->render(&image);
        // Four characters are cut from the end, so the name must carry its ".png": "list.png" is
        // kept as "list".
        EXPECT_TRUE(testing::keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, QString(name).chopped(4)));
        EXPECT_EQ(image.size(), QSize(544, 960));
        return image;
    }
    // Where a widget lies in the panel, in points.
    QRect inPanel(const QWidget* widget) const {
        return QRect(widget->mapTo(panel.get(), QPoint(0, 0)), widget->size());
    }
};

TEST_F(ShelfContentTest, WithoutABoardATextAndDropsStillPinLocalFilesEachByItsOwnCall) {
    ASSERT_EQ(content(), nullptr);
    ASSERT_TRUE(view->noBoardLabel()->isVisible());
    EXPECT_EQ(view->noBoardLabel()->text(), "Open a board to see its files here.");
    EXPECT_EQ(view->noBoardLabel()->textFormat(), Qt::PlainText);

    // Three of the five name files on this machine, the localhost form among them. The https URL
    // and the file URL with another host do not, and they stand between the local ones to show
    // that skipping them doesn't stop the rest.
    auto mime = urls({QUrl::fromLocalFile(QString::fromStdString(path("Docs/notes.txt"))),
                      QUrl("https://example.com/remote.pdf"), QUrl("file://fileserver/share/remote.txt"),
                      QUrl::fromLocalFile(QString::fromStdString(path("Docs/Paper.pdf"))),
                      QUrl("file://localhost" + QString::fromStdString(path("Photos/red.png")))});
    EXPECT_TRUE(dragEnter(*mime));
    EXPECT_TRUE(view->dropTargeted());
    EXPECT_TRUE(drop(*mime));
    EXPECT_FALSE(view->dropTargeted());
    EXPECT_TRUE(pins().empty()) << "each pin waits for the loop";
    // Runs the waiting pins without moving the clock, so they can't depend on a delay.
    loop->runPending();
    EXPECT_EQ(pins(), (Paths{path("Photos/red.png"), path("Docs/Paper.pdf"), path("Docs/notes.txt")}))
        << "one call per file, in the drop's order, so the last stands first; remote ones skipped";
}

TEST_F(ShelfContentTest, WithABoardDroppedFilesArePinnedAndThePinnedRowFollows) {
    openBoard();
    auto mime = urls({QUrl::fromLocalFile(QString::fromStdString(path("Photos/red.png"))),
                      QUrl::fromLocalFile(QString::fromStdString(path("Docs/notes.txt")))});
    // A text field would normally insert dropped text, so this gives the search field something to
    // type if it took the drop itself.
    mime->setText(QString::fromStdString(path("Photos/red.png")));  // as file managers add
    // Over the search field, the drag and the drop still reach the Shelf.
    QLineEdit* edit = content()->searchEdit();
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->dropTargeted());
    QDropEvent event(QPointF(20, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(edit->text(), "") << "nothing typed";
    settle();
    EXPECT_EQ(pins(), (Paths{path("Docs/notes.txt"), path("Photos/red.png")}));
    EXPECT_EQ(row("pinned")->detail(), "2 files");
}

TEST_F(ShelfContentTest, DragsWithoutURLsAreRefusedAndAnEmptyDropIsAccepted) {
    QMimeData text;
    text.setText("just words");
    EXPECT_FALSE(dragEnter(text));
    EXPECT_FALSE(view->dropTargeted());

    auto some = urls({QUrl::fromLocalFile("/tmp/x")});
    EXPECT_TRUE(dragEnter(*some));
    EXPECT_TRUE(view->dropTargeted());
    // Leaving without a drop must also clear the highlight that the drag set.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->dropTargeted());

    // A URL list that holds no URL: the drag is taken and the drop accepted, pinning nothing.
    QMimeData empty;
    empty.setData("text/uri-list", "");
    EXPECT_TRUE(dragEnter(empty));
    EXPECT_TRUE(drop(empty));
    // Pins are made from the loop, so the list would be empty here in any case until the loop has
    // run.
    loop->runPending();
    EXPECT_TRUE(pins().empty());
}

TEST_F(ShelfContentTest, TheListHasOneRowPerCollectionAndHeadersAboveTheFirstFolderAndGroup) {
    openBoard();
    ASSERT_NE(content(), nullptr);
    EXPECT_FALSE(view->noBoardLabel()->isVisible());
    EXPECT_EQ(content()->displayState(), State::list);
    // Both folders appear twice, at 2 and 3 as folders and at 4 and 5 as groups, so the headers
    // belong above rows 2 and 4.
    EXPECT_EQ(rowTitles(), (Paths{"Pinned", "Recent", "Photos", "Docs", "Photos", "Docs"}));
    auto headers = content()->headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->text(), "FOLDERS");
    EXPECT_EQ(headers[1]->text(), "GROUPS");
    auto all = rows();
    EXPECT_EQ(headers[0]->geometry().bottom() + 1, all[2]->y()) << "a header and its row are one entry";
    EXPECT_EQ(headers[1]->geometry().bottom() + 1, all[4]->y());
    // QRect's bottom is y + height - 1, so the gap is the difference less 1: a row at 0 of height
    // 40 has its bottom at 39, and with a gap of 2 the next would start at 42.
    EXPECT_EQ(all[1]->y() - all[0]->geometry().bottom() - 1, ShelfContent::kListSpacing);
    EXPECT_EQ(headers[0]->y() - all[1]->geometry().bottom() - 1, ShelfContent::kListSpacing);
    for (QLabel* header : headers) {
        EXPECT_EQ(header->contentsMargins(), QMargins(6, 8, 6, 2));
        EXPECT_EQ(header->textFormat(), Qt::PlainText);
        EXPECT_NEAR(ShelfLook::pixelSize(*header, header->font()), 10, 1e-6);
        EXPECT_EQ(header->font().weight(), QFont::DemiBold);
        EXPECT_EQ(header->width(), all[0]->width()) << "full width";
    }

    // Another board opened: a board without folders or groups has no headers.
    model->createBoard("Empty", {});
    settle();
    EXPECT_EQ(rowTitles(), (Paths{"Pinned", "Recent"}));
    EXPECT_TRUE(content()->headers().empty());
}

// Twelve folders also give twelve groups, which makes 2 + 12 + 12 = 26 rows, with the headers
// above rows 2 and 14.
TEST_F(ShelfContentTest, AListTallerThanThePanelStacksEveryRowAndScrollsToTheLast) {
    std::vector<std::string> folders;
    for (int n = 0; n < 12; ++n) {
        const std::string name = "Many/F" + std::to_string(n);
        tree.file(name + "/a.txt", "a");
        folders.push_back(tree.path(name));
    }
    // The same steps as openBoard(), but with this test's folders, which must exist before the
    // board is scanned.
    model = makeModel();
    view->rebuild();
    model->createBoard("Tall", folders);
    workers->runAll();
    loop->runPending();
    workers->runAll();
    settle();

    auto all = rows();
    ASSERT_EQ(all.size(), 26u) << "Pinned, Recent, then one row per folder and per group";
    auto headers = content()->headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->geometry().bottom() + 1, all[2]->y());
    EXPECT_EQ(headers[1]->geometry().bottom() + 1, all[14]->y());
    EXPECT_EQ(headers[1]->y() - all[13]->geometry().bottom() - 1, ShelfContent::kListSpacing);
    for (std::size_t n = 1; n < all.size(); ++n) {
        // A header lies between these rows and the ones before them, so their distance is more
        // than the plain spacing. It is checked through the headers above.
        if (n == 2 || n == 14) continue;  // below a header
        EXPECT_EQ(all[n]->y() - all[n - 1]->geometry().bottom() - 1, ShelfContent::kListSpacing) << n;
        EXPECT_EQ(all[n]->height(), ShelfRow::kHeight);
    }
    auto* scroll = dynamic_cast<QScrollArea*>(content()->body());
    ASSERT_NE(scroll, nullptr);
    QWidget* list = scroll->widget();
    EXPECT_EQ(list->height(), all.back()->geometry().bottom() + 1) << "as tall as its rows, no taller";
    // Without an overflow the scrolling checks below would pass trivially.
    ASSERT_GT(list->height(), scroll->viewport()->height());

    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_FALSE(bar->isVisible()) << "no scroll bar: the fade shows more rows";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Scrolling moves the list up inside the viewport, so its position is negative. Adding it
    // turns the row's place in the list into its place in the viewport.
    const QRect last = all.back()->geometry().translated(list->pos());
    EXPECT_EQ(last.bottom(), scroll->viewport()->height() - 1) << "the last row ends the scrolled list";
    EXPECT_EQ(last.width(), scroll->viewport()->width());
}

// A tile cut by the grid's edge fades out toward that edge; an edge with
// nothing past it stays sharp; no scroll bar shows.
TEST_F(ShelfContentTest, AGridTallerThanThePanelFadesWhereItsRowsAreCut) {
    // Written before the board is opened, so that its scan finds them. With red.png and blue.png
    // the folder holds 18 images.
    for (int n = 0; n < 16; ++n) writeImage("Photos/more-" + std::to_string(n) + ".png", Qt::green);
    openBoard();
    click(row(folderID("Photos")));
    ShelfGrid* shown = grid();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->paths().size(), 18u);
    QWidget* viewport = shown->viewport();
    QScrollBar* bar = shown->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LE(shown->tileFrame(1).right(), viewport->width());

    // Every probe is taken on this vertical line through the middle of the first column, where a
    // row's tile has its picture rather than the gap between columns.
    const int x = qRound(shown->tileFrame(0).center().x());
    const QColor window = panel->palette().color(QPalette::Window);
    // The panel as seen over a window of its own colour.
    const auto seen = [&](QImage image) {
        // At ratio 1 the picture is copied pixel for pixel; at ratio 2 drawImage() would shrink it
        // to half the size.
        image.setDevicePixelRatio(1);
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(window);
        QPainter(&flat).drawImage(0, 0, image);
        return flat;
    };
    const auto colourAt = [&](const QImage& image, int viewportY) {
        // The probe is mapped in points and doubled last, because the flattened image is addressed
        // in pixels.
        return image.pixelColor(viewport->mapTo(panel.get(), QPoint(x, viewportY)) * 2);
    };
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const int height = viewport->height();
    const int clear = static_cast<int>(ShelfEdgeFade::kLength) + 6;  // just inside the fade
    struct Case {
        const char* name;
        int value;     // the scroll position
        int edgeY;     // a row of the viewport at the edge
        int insideY;   // the same tile, past the fade
        bool faded;
    };
    // The distance from the top of one row of tiles to the top of the next.
    const int row = static_cast<int>(shown->rowHeight() + ShelfGrid::kRowSpacing);
    // The positions are worked back from where the cut should fall. Scrolled to 4 * row + 48 -
    // height, the viewport ends 48 points into the fifth row; scrolled to 2 * row + 48, it begins
    // 48 points into the third.
    const std::vector<Case> cases{
        {"the top, nothing above", 0, 2, clear, false},
        {"a tile cut at the bottom", 4 * row + 48 - height, height - 2, height - clear, true},
        {"a tile cut at the top", 2 * row + 48, 2, clear, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.value, 0);
        // At the maximum nothing lies past the bottom edge, so each position must stay short of
        // it.
        ASSERT_LT(c.value, bar->maximum());
        bar->setValue(c.value);
        // Tiles that have just come into view may still wait for their thumbnails, which are
        // answered here before the picture is taken.
        settle();
        const QImage image = seen(screenshot("grid-cut-rows.png"));
        const QColor inside = colourAt(image, c.insideY);
        const QColor edge = colourAt(image, c.edgeY);
        // A blank spot would make the comparison below meaningless, so the picture must first
        // stand out clearly. If it is 240 away from the window colour, a faded edge must be less
        // than 80 away.
        ASSERT_GT(distance(inside, window), 150) << "the tile's picture";
        if (c.faded)
            EXPECT_LT(distance(edge, window), distance(inside, window) / 3) << edge.name().toStdString();
        else
            EXPECT_LT(distance(edge, inside), 30) << edge.name().toStdString();
    }
}

TEST_F(ShelfContentTest, ARowOpensItsCollectionAndTheBackBarOrEscapeReturns) {
    openBoard();
    EXPECT_EQ(content()->escapeShortcut(), nullptr) << "no Escape binding at the list";
    click(row(folderID("Photos")));
    EXPECT_EQ(content()->displayState(), State::opened);
    EXPECT_EQ(content()->openID(), folderID("Photos"));
    EXPECT_FALSE(content()->searchField()->isVisible());
    ASSERT_TRUE(content()->backBar()->isVisible());
    EXPECT_EQ(content()->backBar()->title(), "Photos");
    // The count is of files in the folder, red.png and blue.png.
    EXPECT_EQ(content()->backBar()->countText(), "2");
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(gridFiles().size(), 2u);
    ASSERT_NE(content()->escapeShortcut(), nullptr);
    EXPECT_EQ(content()->escapeShortcut()->key(), QKeySequence(Qt::Key_Escape));

    click(content()->backBar());
    EXPECT_EQ(content()->displayState(), State::list);
    EXPECT_EQ(content()->openID(), std::nullopt);
    EXPECT_TRUE(content()->searchField()->isVisible());
    EXPECT_FALSE(content()->backBar()->isVisible());
    EXPECT_EQ(content()->escapeShortcut(), nullptr);

    // Opens a second collection, so that Escape is tried on a binding made anew after the first
    // one was removed.
    click(row("recent"));
    ASSERT_EQ(content()->displayState(), State::opened);
    pressEscape();
    EXPECT_EQ(content()->displayState(), State::list);
    EXPECT_EQ(content()->openID(), std::nullopt);
}

TEST_F(ShelfContentTest, OpeningSlidesOnTheSpringOfTheLoopClock) {
    openBoard();
    ShelfRow* photos = row(folderID("Photos"));
    QWidget* list = content()->body();
    // Clicked directly, since click() would settle and let the whole slide finish.
    QTest::mouseClick(photos, Qt::LeftButton, {}, QPoint(20, 20));
    // Starts the transition without moving the clock, so the positions below are those of time
    // zero.
    loop->runPending();
    ASSERT_TRUE(content()->isTransitioning());
    QWidget* opened = content()->body();
    const int width = opened->width();
    EXPECT_EQ(opened->x(), width) << "the opened collection starts off the trailing edge";
    // Six frames: the widgets follow the spring at each frame of the loop's clock.
    loop->advance(6.0 / 60 + 1e-4);
    // About 0.56 of the way. For a body 252 wide, the opened one would stand near 111 and the list
    // near -141; one point is allowed because widgets sit at whole positions.
    const double along = spring(0.36, 0.88, 6.0 / 60);
    EXPECT_NEAR(opened->x(), width * (1 - along), 1.0);
    EXPECT_NEAR(list->x(), -width * along, 1.0) << "the list leaves by the leading edge";
    ASSERT_NE(opened->graphicsEffect(), nullptr) << "and both fade";
    loop->advance(0.5);
    EXPECT_FALSE(content()->isTransitioning());
    EXPECT_EQ(opened->x(), 0);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ShelfContentTest, TypingShowsResultsAndClearingReturnsToThePreviousState) {
    openBoard();
    struct Row {
        const char* name;
        QString query;
        State state;
        Paths files;
        QString emptyText;
    };
    // The rows run in order on one view, so each query starts from the state the one before it
    // left. The last one therefore clears a field that was showing results.
    const Row rowsTable[] = {
        {"spaces and a tab only keep the list", " \t ", State::list, {}, {}},
        {"the extension is matched", "pdf", State::results, {"Paper.pdf", "Résumé.pdf"}, {}},
        {"case and diacritics are ignored", "RESUME", State::results, {"Résumé.pdf"}, {}},
        {"the empty text quotes the query untrimmed", " zzz ", State::results, {},
         QString::fromUtf8("No files match \u201c zzz \u201d.")},
        {"clearing returns to the list", "", State::list, {}, {}},
    };
    for (const Row& row : rowsTable) {
        SCOPED_TRACE(row.name);
        type(row.query);
        EXPECT_EQ(content()->displayState(), row.state);
        EXPECT_TRUE(content()->searchField()->isVisible());
        if (row.state != State::results) continue;
        ASSERT_NE(grid(), nullptr);
        auto files = gridFiles();
        // Only which files match is tested here, not the order in which the grid shows them.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, row.files);
        if (!row.emptyText.isEmpty()) {
            ASSERT_NE(grid()->emptyLabel(), nullptr);
            EXPECT_EQ(grid()->emptyLabel()->text(), row.emptyText);
        }
    }

    // With a collection opened, a blank query keeps it; results show under its
    // back bar; clearing goes back to it.
    content()->open(folderID("Docs"));
    type("  ");
    EXPECT_EQ(content()->displayState(), State::opened);
    type("notes");
    EXPECT_EQ(content()->displayState(), State::results);
    EXPECT_TRUE(content()->backBar()->isVisible());
    EXPECT_EQ(gridFiles(), Paths{"notes.txt"});
    type("");
    EXPECT_EQ(content()->displayState(), State::opened);
}

TEST_F(ShelfContentTest, HidingTheShelfReturnsToTheListWithAnEmptyField) {
    openBoard();
    // Each way gets the same start: a shown Shelf with a collection opened and results over it, so
    // that both the opened id and the query have something to lose.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the controller", [this] { shelf->hide(); }},
        {"the close button", [this] { click(content()->searchField()->closeButton()); }},
        {"a click elsewhere", [this] { shelfParts.pressOutside({100, 100}); }},
    };
    for (const auto& [name, hide] : ways) {
        SCOPED_TRACE(name);
        shelf->show(false);
        settle();
        content()->open("recent");
        type("pdf");
        ASSERT_EQ(content()->displayState(), State::results);
        ASSERT_EQ(content()->openID(), "recent");
        hide();
        settle();
        // Makes sure that the way tried did hide the Shelf, before its content is judged.
        ASSERT_FALSE(shelf->isVisible());
        EXPECT_EQ(content()->displayState(), State::list);
        EXPECT_EQ(content()->query(), "");
        EXPECT_EQ(content()->searchEdit()->text(), "");
        EXPECT_EQ(content()->openID(), std::nullopt);
        shelf->show(false);
        settle();
        EXPECT_EQ(content()->displayState(), State::list) << "shown again at the list";
    }
}

// Board changes reach a hidden Shelf only as it shows again, at once and
// without a transition: nobody sees the rebuilds in between.
TEST_F(ShelfContentTest, AHiddenShelfCatchesUpWithTheBoardAsItShows) {
    BoardController& board = openBoard();
    auto photos = groupID("Photos");
    ASSERT_TRUE(photos);
    // Looks the row up by the group's id at each call. The id outlasts both the renaming and a
    // rebuild that replaces the row, while the title or a kept pointer might not.
    auto title = [&] { return row(photos->text()) ? row(photos->text())->title().toStdString() : "no row"; };
    ASSERT_EQ(title(), "Photos");

    // Hides the panel itself, not the controller, so this is about the view's visibility and not
    // the reset that hiding the Shelf brings.
    panel->hide();
    board.perform("Rename", [&](Transaction& transaction) {
        transaction.update(*photos, [](CanvasItem& item) { item.text = "Pictures"; });
    });
    settle();
    EXPECT_EQ(title(), "Photos") << "rebuilt while hidden";

    panel->show();
    // Read before any settle(), so the list must have caught up within show() itself and not on
    // the loop's next turn.
    EXPECT_EQ(title(), "Pictures");
    EXPECT_FALSE(content()->isTransitioning());
    settle();
    EXPECT_EQ(title(), "Pictures");
}

TEST_F(ShelfContentTest, AnOpenedGroupThatGoesShowsTheListAndComesBackOpenedAfterUndo) {
    BoardController& board = openBoard();
    auto photos = groupID("Photos");
    ASSERT_TRUE(photos);
    click(row(photos->text()));
    ASSERT_EQ(content()->displayState(), State::opened);

    // Deletion works on the selection, so the group is selected first. Undo later restores it
    // under the same id, which the content has kept, and that is why it opens again without a
    // click.
    board.setSelection({*photos});
    board.deleteSelection();
    settle();
    EXPECT_EQ(content()->displayState(), State::list);
    EXPECT_EQ(content()->openID(), photos->text()) << "the opened id stays";
    EXPECT_FALSE(content()->backBar()->isVisible());

    board.undo();
    settle();
    EXPECT_EQ(content()->displayState(), State::opened);
    EXPECT_EQ(content()->backBar()->title(), "Photos");
}

TEST_F(ShelfContentTest, ChangesReachTheShownListAndGridInPlace) {
    openBoard();
    // These pointers are kept to be compared by identity: equal texts alone would not show whether
    // the list had been built again.
    QWidget* list = content()->body();
    ShelfRow* pinnedRow = row("pinned");
    shelf->pin({path("Docs/notes.txt")});
    settle();
    EXPECT_EQ(content()->body(), list) << "the same rows: the list stays";
    EXPECT_EQ(row("pinned"), pinnedRow);
    EXPECT_EQ(pinnedRow->detail(), "1 file");

    content()->open("pinned");
    settle();
    QWidget* opened = content()->body();
    shelf->pin({path("Docs/Paper.pdf")});
    settle();
    EXPECT_EQ(content()->body(), opened) << "the grid takes its new files in place";
    // The file pinned last comes first, so the grid has to insert at its front and not just
    // append.
    EXPECT_EQ(gridFiles(), (Paths{"Paper.pdf", "notes.txt"}));
    EXPECT_EQ(content()->backBar()->countText(), "2");
}

TEST_F(ShelfContentTest, EmptyOpenedCollectionsShowTheirTexts) {
    openBoard();
    content()->open("pinned");
    settle();
    ASSERT_NE(grid(), nullptr);
    ASSERT_NE(grid()->emptyLabel(), nullptr);
    EXPECT_EQ(grid()->emptyLabel()->text(), "Drop files here to keep them handy.");
    EXPECT_EQ(content()->backBar()->countText(), "0");

    // A board without folders leaves Recent with nothing to list, while the first board has files.
    model->createBoard("Empty", {});
    content()->open("recent");
    settle();
    ASSERT_NE(grid(), nullptr);
    ASSERT_NE(grid()->emptyLabel(), nullptr);
    EXPECT_EQ(grid()->emptyLabel()->text(), "Nothing here yet.");
}

TEST_F(ShelfContentTest, ThePinButtonFollowsTheControllerAndCloseHides) {
    openBoard();
    ShelfSearchField* field = content()->searchField();
    EXPECT_EQ(field->pinButton()->toolTip(), "Keep the Shelf open");
    EXPECT_EQ(field->closeButton()->toolTip(), "Close (Ctrl+Alt+S)");
    // The toggle is then made on the controller and read back without settling, so the button has
    // to follow the change itself and not the click that usually causes it. The click further down
    // tests the other direction.
    shelf->show(false);
    shelf->togglePinnedOpen();
    EXPECT_TRUE(field->showsPinnedOpen()) << "at once, whoever changed it";
    EXPECT_EQ(field->pinButton()->toolTip(), "Let the Shelf tuck away");
    click(field->pinButton());
    EXPECT_FALSE(shelf->isPinnedOpen());
    EXPECT_EQ(field->pinButton()->toolTip(), "Keep the Shelf open");
    click(field->closeButton());
    EXPECT_FALSE(shelf->isVisible());
}

TEST_F(ShelfContentTest, TheSearchFieldTakesFocusOnlyOnAClick) {
    openBoard();
    QLineEdit* edit = content()->searchEdit();
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(edit->placeholderText(), "Search");
    EXPECT_FALSE(edit->acceptDrops()) << "dropped files are pinned, not typed";
    // Showing the Shelf must leave the focus alone, or typing meant for the board would land in
    // the search field.
    shelf->show(false);
    settle();
    EXPECT_FALSE(edit->hasFocus());
}

TEST_F(ShelfContentTest, BarsAndPaddingHaveTheirSizes) {
    openBoard();
    ShelfSearchField* field = content()->searchField();
    // The panel is 272 wide, and 10 points of padding on both sides leave 252.
    EXPECT_EQ(inPanel(field), QRect(10, 10, 252, 30));
    EXPECT_EQ(field->layout()->contentsMargins(), QMargins(10, 0, 10, 0));
    EXPECT_EQ(field->layout()->spacing(), 7);
    EXPECT_NEAR(ShelfLook::pixelSize(*field->edit(), field->edit()->font()), 13, 1e-6);
    // 10 of padding, 30 of bar and 10 of gap put the body at 50. Its last line is 469, since
    // QRect's bottom is inclusive: 480 less the padding is 470, less 1.
    EXPECT_EQ(inPanel(content()->body()).top(), 50) << "10 below the bar";
    EXPECT_EQ(inPanel(content()->body()).bottom(), 480 - 10 - 1);
    EXPECT_EQ(inPanel(rows()[0]).left(), 10);

    content()->open("recent");
    settle();
    ShelfBackBar* bar = content()->backBar();
    // The back bar takes exactly the search field's place, so the body below needn't move when one
    // replaces the other.
    EXPECT_EQ(inPanel(bar), QRect(10, 10, 252, 30));
    EXPECT_NEAR(bar->chevronRect().left(), 10, 1e-6);
    EXPECT_NEAR(bar->countRect().right(), 252 - 10, 1e-6);
    EXPECT_NEAR(bar->titleRect().left() - bar->chevronRect().right(), 8, 1e-6);
    EXPECT_NEAR(ShelfLook::pixelSize(*bar, bar->titleFont()), 13, 1e-6);
    EXPECT_EQ(bar->titleFont().weight(), QFont::DemiBold);
    EXPECT_NEAR(ShelfLook::pixelSize(*bar, bar->countFont()), 11, 1e-6);
}

TEST_F(ShelfContentTest, Screenshots) {
    const QColor window = panel->palette().color(QPalette::Window);
    {
        QImage image = screenshot("no-board.png");
        EXPECT_TRUE(hasInk(image, inPanel(view->noBoardLabel()), window)) << "the text is drawn";
    }
    // Pinned while there is no board yet, so the Pinned row already has a file when the list is
    // first drawn.
    shelf->pin({path("Photos/red.png")});
    openBoard();
    {
        QImage image = screenshot("list.png");
        const QRectF tile = rows()[0]->symbolTile();
        const QPoint origin = inPanel(rows()[0]).topLeft();
        const QRect tileInPanel = tile.toAlignedRect().translated(origin);
        // Eight points are taken off each side, so that only the middle counts, where the symbol
        // is, and not the tile's rim.
        EXPECT_TRUE(hasInk(image, tileInPanel.adjusted(8, 8, -8, -8), window)) << "the Pinned row's symbol on its tile";
        EXPECT_TRUE(testing::hasColourNear(image, inPanel(row(folderID("Photos"))),
                                           testing::ColourThumbnails::kImageColour))
            << "a thumbnail of the Photos folder in its test colour";
    }
    {
        // There is no real pointer in a test, so the row is sent the event that would arrive when
        // one enters it. Index 2 is the first folder, after Pinned and Recent.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(rows()[2], &enter);
        settle(0.3);
        ASSERT_TRUE(rows()[2]->hovering());
        QImage image = screenshot("list-hover.png");
        const QRect chevron = rows()[2]->chevronRect().toAlignedRect().translated(inPanel(rows()[2]).topLeft());
        // The threshold is lower than the usual 90, so a fainter chevron counts too.
        EXPECT_TRUE(hasInk(image, chevron, window, 40)) << "the hovered row's chevron";
    }
    click(row(folderID("Photos")));
    {
        QImage image = screenshot("opened-folder.png");
        EXPECT_TRUE(testing::hasColourNear(image, inPanel(grid()), testing::ColourThumbnails::kImageColour));
        EXPECT_TRUE(hasInk(image, inPanel(content()->backBar()), window)) << "the back bar's title";
    }
    click(content()->backBar());
    // red.png is the only pin, so removing the front one empties the collection before it is
    // opened.
    shelf->unpin(shelf->pinned().front());
    content()->open("pinned");
    settle();
    {
        QImage image = screenshot("opened-pinned-empty.png");
        ASSERT_NE(grid()->emptyLabel(), nullptr);
        EXPECT_TRUE(hasInk(image, inPanel(grid()->emptyLabel()), window)) << "the empty text is not blank";
    }
    // Back at the list first, so the results are shown without a back bar above them.
    content()->back();
    type("png");
    {
        QImage image = screenshot("results.png");
        EXPECT_TRUE(testing::hasColourNear(image, inPanel(grid()), testing::ColourThumbnails::kImageColour));
    }
    type("nothing like it");
    {
        QImage image = screenshot("results-empty.png");
        ASSERT_NE(grid()->emptyLabel(), nullptr);
        EXPECT_TRUE(hasInk(image, inPanel(grid()->emptyLabel()), window)) << "the empty text is not blank";
    }
    // Clears the results, so the border is drawn over the plain list.
    type("");
    auto mime = urls({QUrl::fromLocalFile("/tmp/x")});
    // The drag is neither dropped nor left, which keeps the view highlighted for the picture.
    dragEnter(*mime);
    {
        QImage image = screenshot("drop-target.png");
        const QColor accent = ShelfLook::accent(panel->palette());
        // The probes are squares of 2 points: halfway along the top edge of the 272 by 480 panel,
        // halfway down its left edge, and near its centre. The last shows that the accent is a
        // border and not a fill.
        EXPECT_TRUE(testing::hasColourNear(image, QRect(135, 0, 2, 2), accent)) << "the border at the top edge";
        EXPECT_TRUE(testing::hasColourNear(image, QRect(0, 240, 2, 2), accent)) << "the border at the left edge";
        EXPECT_FALSE(testing::hasColourNear(image, QRect(135, 240, 2, 2), accent)) << "nothing inside";
    }
}

}  // namespace
}  // namespace tesselwick
