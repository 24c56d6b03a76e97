/*
 * Opens the main window and checks what fills it as the app's state changes: the empty state
 * without a board, the error of a store that cannot open, or the view of the open board. It also
 * covers the title, the sheets, the sizes and the Edit menu. Sheets and the window hook are
 * injected through pieces, which has to be filled in before the window opens. Replaced views and
 * closed sheets go away through deferred deletion, so tests deliver the deletes before they check
 * that something is gone.
 */
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

#include "Views/SheetPresenter.h"
#include "Views/SidebarRow.h"
#include "Views/UnavailableView.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

namespace {

// A stand-in sheet with one closing button.
QDialog* standInSheet(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    // openSheet finds the dialog by this name.
    dialog->setObjectName("standIn");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    return dialog;
}

// Looks only for a visible dialog, because a closed sheet can remain a child of the window until
// its deletion is delivered. Returns null when none is open.
QDialog* openSheet(QWidget& window) {
    for (auto* dialog : window.findChildren<QDialog*>("standIn"))
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

using MainWindowTest = WindowFixture;

TEST_F(MainWindowTest, WithoutABoardTheEmptyStateOffersANewBoard) {
    openWindow();
    app().current.set(nullptr);
    UnavailableView* empty = window->unavailableView();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->titleLabel()->text(), "No Board Open");
    EXPECT_EQ(empty->descriptionLabel()->text(), "Create a board to lay out your files.");
    EXPECT_EQ(window->windowTitle(), "Tesselwick");
    ASSERT_TRUE(empty->actionButton());
    EXPECT_EQ(empty->actionButton()->text(), "New Board");
    // Lets the layout run before the description is measured. Its label must be at least as wide
    // as its text on one line, so nothing is cut off.
    QCoreApplication::processEvents();
    EXPECT_GE(empty->descriptionLabel()->width(),
              empty->descriptionLabel()->fontMetrics().horizontalAdvance(empty->descriptionLabel()->text()));
    EXPECT_TRUE(window->toolbar()->actions().isEmpty());

    // The button replaces the empty state with a new board that has a default name and no source
    // folders.
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    deliverDeletes();
    ASSERT_TRUE(window->boardView());
    EXPECT_EQ(board().record.get().name, "Untitled Board");
    EXPECT_TRUE(board().record.get().sources.empty());
    EXPECT_EQ(window->windowTitle(), "Untitled Board");
    EXPECT_FALSE(window->unavailableView());
    EXPECT_EQ(window->toolbar()->actions().size(), 1);
}

TEST_F(MainWindowTest, AStoreErrorShowsTheLibraryErrorWithoutAButton) {
    // A plain file takes the place of the library's folder, before the window opens, so that
    // opening the store fails.
    std::ofstream(data.path() / "Tesselwick") << "not a folder";
    openWindow();
    ASSERT_TRUE(app().storeError());
    UnavailableView* error = window->unavailableView();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->titleLabel()->text(), "Can’t open the board library");
    EXPECT_EQ(error->descriptionLabel()->text().toStdString(), *app().storeError());
    // Plain text format keeps characters in the error message from being read as markup.
    EXPECT_EQ(error->descriptionLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(error->actionButton());
    EXPECT_EQ(window->windowTitle(), "Tesselwick");
}

TEST_F(MainWindowTest, TheTitleFollowsRenamesAndShowsNamesAsData) {
    openWindow();
    EXPECT_EQ(window->windowTitle(), "My Files");
    // Qt reads [*] in a window title as the place of the modified marker, and a doubled [*][*] as
    // the literal characters. windowTitle() returns the string as it was set, so the doubled form
    // is expected both before and after the window is marked modified.
    app().rename(board().record.get().id, "Plan [*] & more");
    EXPECT_EQ(window->windowTitle(), "Plan [*][*] & more");
    window->setWindowModified(true);
    EXPECT_EQ(window->windowTitle(), "Plan [*][*] & more");
}

TEST_F(MainWindowTest, OpeningAnotherBoardReplacesTheBoardViewAndItsCanvas) {
    BoardRecord second = addBoard("Second", 5);
    openWindow();
    // The QPointers turn null when their objects are destroyed, and the weak pointer expires with
    // the last owner. Together they show that the old view, its canvas and its HUD are really gone
    // and not just hidden.
    QPointer<BoardView> first = window->boardView();
    QPointer<CanvasView> firstCanvas = first->canvas();
    auto firstHUD = std::weak_ptr<CanvasHUD>(first->hud());
    app().open(second.id);
    deliverDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstCanvas);
    EXPECT_TRUE(firstHUD.expired());
    ASSERT_TRUE(window->boardView());
    EXPECT_EQ(window->boardView()->boardID(), second.id);
    EXPECT_EQ(window->windowTitle(), "Second");
    EXPECT_EQ(window->toolbar()->actions().size(), 1);
    // A change inside the same board keeps the view.
    QPointer<BoardView> kept = window->boardView();
    board().record.modify([](BoardRecord& record) { record.name = "Renamed"; });
    board().tool.set(CanvasTool::hand);
    deliverDeletes();
    EXPECT_EQ(window->boardView(), kept.data());
}

TEST_F(MainWindowTest, TheSwitcherSheetClosesByEscapeByItsButtonAndOpensAgain) {
    pieces.quickSwitcher = standInSheet;
    openWindow();
    // The first pass closes the sheet with Escape and the second with its button. The second pass
    // also shows that the sheet opens again after it was closed, which needs the flag to have been
    // cleared.
    for (int way = 0; way < 2; ++way) {
        app().showQuickSwitcher.set(true);
        QDialog* sheet = openSheet(*window);
        ASSERT_TRUE(sheet) << way;
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        if (way == 0) QTest::keyClick(sheet, Qt::Key_Escape);
        else QTest::mouseClick(sheet->findChild<QDialogButtonBox*>()->buttons().front(), Qt::LeftButton);
        deliverDeletes();
        EXPECT_FALSE(app().showQuickSwitcher.get()) << way;
        EXPECT_FALSE(openSheet(*window)) << way;
    }
    // Clearing the flag from elsewhere closes it too.
    app().showQuickSwitcher.set(true);
    ASSERT_TRUE(openSheet(*window));
    app().showQuickSwitcher.set(false);
    deliverDeletes();
    EXPECT_FALSE(openSheet(*window));
}

TEST_F(MainWindowTest, ABoardSheetGoesWithItsBoardView) {
    BoardRecord second = addBoard("Second", 5);
    pieces.history = [](const std::shared_ptr<BoardController>&, QWidget* parent) { return standInSheet(parent); };
    openWindow();
    board().showHistory.set(true);
    // Tracked by a QPointer because the sheet has to be deleted, not merely closed, when its
    // board's view is replaced.
    QPointer<QDialog> sheet = openSheet(*window);
    ASSERT_TRUE(sheet);
    app().open(second.id);
    deliverDeletes();
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(board().showHistory.get());
}

TEST_F(MainWindowTest, WindowAndSidebarSizes) {
    openWindow();
    EXPECT_EQ(window->size(), QSize(1360, 860));
    EXPECT_EQ(window->minimumSize(), QSize(820, 520));
    EXPECT_EQ(window->sidebar()->minimumWidth(), 170);
    EXPECT_EQ(window->sidebar()->maximumWidth(), 280);
    EXPECT_EQ(window->sidebar()->width(), 200);
    // Each pair adds up to the window's 1360. Asking for 50 is held at the minimum of 170, and
    // asking for 600 at the maximum of 280.
    window->splitter()->setSizes({50, 1310});
    EXPECT_GE(window->sidebar()->width(), 170);
    window->splitter()->setSizes({600, 760});
    EXPECT_LE(window->sidebar()->width(), 280);
    ASSERT_TRUE(window->editMenu());
    EXPECT_EQ(window->editMenu()->title(), "&Edit");
}

TEST_F(MainWindowTest, TheEditMenuActsOnTheOpenBoardsCanvas) {
    openWindowOnFiles();
    EXPECT_EQ(window->editMenu()->actions().size(), 6);
    // trigger() does nothing on a disabled action, so the actions are refreshed against the open
    // board first.
    window->editActions().refresh();
    QAction* selectAll = window->editActions().action(CanvasView::EditCommand::selectAll);
    ASSERT_TRUE(selectAll);
    selectAll->trigger();
    EXPECT_FALSE(board().selection().empty());
}

TEST_F(MainWindowTest, TheWindowHookRunsWhenTheWindowIsShown) {
    std::vector<QWidget*> shown;
    pieces.windowShown = [&shown](QWidget* w) { shown.push_back(w); };
    openWindow();
    // Exactly one call is expected, so a hook that ran again for the same window would fail.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], window.get());
}

}  // namespace tesselwick::testing
