/*
 * Puts the main window, its bars, menus and dialogs into chosen states, saves a picture of each
 * and checks that something was drawn. A test sets values on the app or the board, lets the views
 * catch up, calls shoot and passes the image to expectDrawn. Some tests also look for a colour in
 * one widget's area. Widget geometry is in logical pixels while the images have twice as many each
 * way, so code that walks the pixels itself must double the coordinates.
 */
#include <QDir>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include "Views/BoardToolbar.h"
#include "Views/InboxBar.h"
#include "Views/MaterialCapsule.h"
#include "Views/OrganizeBar.h"
#include "Views/SidebarRow.h"
#include "Views/SidebarSection.h"
#include "Views/UnavailableView.h"
#include "Views/ZoomControl.h"
#include "WindowFixture.h"
#include "Support/PixelProbes.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

namespace {

// The widget at device pixel ratio 2, saved as screenshots/main-window/<name>.png.
QImage shoot(QWidget& widget, const QString& name) {
    // Widgets added to shown parents appear, and layouts settle, at the next turn of the event loop.
    QCoreApplication::processEvents();
    QImage image = renderAt2x(widget, widget.palette().color(QPalette::Window));
    keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
    return image;
}

// A blank render has one or two colours; a drawn one has text and edges.
void expectDrawn(const QImage& image, const QString& name) {
    // Every third pixel each way is enough: a 300 × 60 widget gives a 600 × 120 image and 200 × 40
    // = 8000 samples. Exact values are counted, so the blended shades at the edges of text raise
    // the number quickly.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 12) << name.toStdString();
}



}  // namespace

class ScreenshotTest : public WindowFixture {
public:
    // BoardWindowLightAndDark ends in the dark appearance, so light is put back here, even when an
    // assertion ends a test early.
    ~ScreenshotTest() override { useAppearance(false); }
};

TEST_F(ScreenshotTest, EmptyAndErrorStates) {
    openWindow();
    app().current.set(nullptr);
    QImage image = shoot(*window, "empty-state");
    expectDrawn(image, "empty-state");
    UnavailableView* empty = window->unavailableView();
    EXPECT_TRUE(empty->titleLabel()->isVisible());
    // The label's geometry is relative to its parent, so the view's own offset in the window is
    // added. That is right only while the label is a direct child of the view.
    const QRect title = empty->titleLabel()->geometry().translated(empty->mapTo(window.get(), QPoint()));
    EXPECT_TRUE(hasColourNear(image, title, window->palette().color(QPalette::WindowText), 60));
}

TEST_F(ScreenshotTest, ErrorState) {
    // A plain file takes the name in the data folder before the window opens. The temporary stream
    // closes at the end of the statement, so the file is complete by then.
    std::ofstream(data.path() / "Tesselwick") << "not a folder";
    openWindow();
    expectDrawn(shoot(*window, "error-state"), "error-state");
}

TEST_F(ScreenshotTest, BoardWindowLightAndDark) {
    for (bool dark : {false, true}) {
        useAppearance(dark);
        // The window goes first, then the deletions still queued, then the model, so that no
        // widget waiting to be deleted outlives the model it shows.
        window.reset();
        deliverDeletes();
        model.reset();
        // Only the light pass makes the board; the dark pass opens what that one left behind.
        if (!dark) openBoardOfFiles();
        openWindow();
        settle();
        loop->advance(2);
        const QString name = dark ? "board-dark" : "board-light";
        QImage image = shoot(*window, name);
        expectDrawn(image, name);
        // The sidebar's window colour differs between the two.
        const QColor window = image.pixelColor(20, image.height() - 200);
        // The sample is taken in image pixels, so it lies 10 logical pixels from the left and 100
        // from the bottom. Lightness runs from 0 to 255, and 128 splits dark from light.
        EXPECT_EQ(window.lightness() < 128, dark) << name.toStdString();
    }
}

TEST_F(ScreenshotTest, ToolbarMenus) {
    openWindowOnFiles();
    BoardToolbar* toolbar = boardView().toolbar();
    const std::pair<QToolButton*, const char*> menus[] = {{toolbar->layOutButton(), "menu-lay-out-by"},
                                                         {toolbar->sortOptionsButton(), "menu-ai-sort-options"}};
    for (auto [button, name] : menus) {
        QMenu* menu = button->menu();
        // The menu is never popped up, so it has to be given its size before it is rendered.
        menu->adjustSize();
        expectDrawn(shoot(*menu, name), name);
    }
    expectDrawn(shoot(*window->toolbar(), "toolbar"), "toolbar");
}

TEST_F(ScreenshotTest, ZoomControlAndStatusCapsule) {
    openWindowOnFiles();
    boardView().hud()->zoom.set(0.37);
    ZoomControl* zoom = boardView().zoomControl();
    QImage image = shoot(*zoom, "zoom-control");
    expectDrawn(image, "zoom-control");
    // The percentage's ink.
    EXPECT_TRUE(hasColourNear(image, zoom->percentButton()->geometry(), zoom->palette().color(QPalette::ButtonText), 90));
    board().scanStatus.set("Reading Files…");
    boardView().layoutOverlays();
    expectDrawn(shoot(*boardView().statusCapsule(), "status-capsule"), "status-capsule");
}

TEST_F(ScreenshotTest, InboxBarWithThreeRows) {
    openWindowOnFiles();
    board().inboxCount.set(3);
    board().toolJob.set(BoardController::ToolJob{"Converting 3 images to PNG", 0.6, std::make_shared<varnel::JobControl>()});
    board().notice.set("Filed 3 files using your rules.");
    InboxBar* bar = boardView().inboxBar();
    expectDrawn(shoot(*bar, "inbox-bar"), "inbox-bar");
}

TEST_F(ScreenshotTest, OrganizeBarStates) {
    openWindowOnFiles();
    OrganizeBar* bar = boardView().organizeBar();
    const std::pair<OrganizeState, const char*> states[] = {
        {OrganizeState::running(0.45, "Reading 7 files…"), "organize-running"},
        {OrganizeState::preview("Arranged 7 files into 3 groups by similarity. Keep the layout or undo it."),
         "organize-preview"},
        {OrganizeState::failed("Organize by Map needs at least two files."), "organize-failed"},
    };
    for (const auto& [state, name] : states) {
        board().organizeState.set(state);
        // Work the bar has put on the loop for the new state must run before the picture is taken.
        loop->advance(1);
        QImage image = shoot(*bar, name);
        expectDrawn(image, name);
    }
    // The preview's Keep Layout button is filled with the accent colour.
    board().organizeState.set(states[1].first);
    loop->advance(1);
    QImage preview = shoot(*bar, "organize-preview");
    // The button's geometry is relative to the capsule, so the capsule's place in the bar is
    // added.
    QRect keep = bar->keepButton()->geometry().translated(bar->capsule()->pos());
    bool accent = false;
    for (int y = keep.top() * 2; y <= keep.bottom() * 2 && y < preview.height(); ++y)
        for (int x = keep.left() * 2; x <= keep.right() * 2 && x < preview.width(); ++x) {
            const QColor c = preview.pixelColor(x, y);
            // Greys have equal red and blue, so a lead of more than 80 for blue marks the accent
            // fill. One such pixel is enough.
            accent |= c.blue() - c.red() > 80;
        }
    EXPECT_TRUE(accent);
}

TEST_F(ScreenshotTest, SidebarOpenFoldedAndLongNames) {
    addBoard("A board with a very long name that never fits in the sidebar column", 3);
    addBoard("Plans & Sketches", 4);
    openWindow();
    SidebarView& sidebar = *window->sidebar();
    QImage open = shoot(sidebar, "sidebar-open");
    expectDrawn(open, "sidebar-open");
    // The rows are laid out under the header, and the open board's title has ink.
    SidebarRow* first = sidebar.boardRows()[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_GE(sidebar.boardsSection()->height(), 15 + 3 * 25);
    const QRect row = first->geometry().translated(first->parentWidget()->mapTo(&sidebar, QPoint()));
    EXPECT_TRUE(hasColourNear(open, row, sidebar.palette().color(QPalette::WindowText), 60));
    sidebar.boardsSection()->toggle();
    loop->advance(1);
    expectDrawn(shoot(sidebar, "sidebar-folded"), "sidebar-folded");
    // Unfolds the section again, so the rename starts from the open sidebar.
    sidebar.boardsSection()->toggle();
    loop->advance(1);
    // This has to return while the dialog is still open, because the next line fetches it.
    sidebar.beginRename(app().boards.get()[1]);
    QDialog* alert = sidebar.renameAlert();
    alert->adjustSize();
    expectDrawn(shoot(*alert, "rename-alert"), "rename-alert");
}

}  // namespace tesselwick::testing
