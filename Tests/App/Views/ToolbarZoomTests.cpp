/*
 * Exercises the board toolbar and the zoom control inside a real window, clicking their buttons
 * and reading the result from the board, the canvas camera or the store. Background work does not
 * run by itself: settle() runs the workers and delivers their results, and loop->advance() moves
 * the virtual clock for timers and animations. Tests that need content on the canvas open a board
 * of scanned files first; the others use the empty default board. One test builds its own
 * application model so that it can supply a folder chooser that switches boards while it is open.
 */
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "Views/AddFolder.h"
#include "Views/BoardToolbar.h"
#include "Views/ZoomControl.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

using ToolbarTest = WindowFixture;

namespace {

// Keeps menu order. An entry without text, such as a plain separator, would add an empty string,
// so comparing the list also notices separators.
QStringList titles(QToolButton* button) {
    QStringList result;
    for (QAction* action : button->menu()->actions()) result << action->text();
    return result;
}

// Looks for the exact title and gives null when it is absent; callers trigger the result directly.
QAction* item(QToolButton* button, const QString& title) {
    for (QAction* action : button->menu()->actions())
        if (action->text() == title) return action;
    return nullptr;
}

}  // namespace

TEST_F(ToolbarTest, EveryControlCarriesItsHelpText) {
    openWindow();
    BoardToolbar* toolbar = boardView().toolbar();
    ASSERT_TRUE(toolbar);
    // Each tooltip names its shortcut key, so changing a key means changing the text here too.
    const std::pair<CanvasTool, const char*> tools[] = {
        {CanvasTool::select, "Select (V)"}, {CanvasTool::hand, "Hand (H)"},       {CanvasTool::lasso, "Lasso (L)"},
        {CanvasTool::region, "Region (R)"}, {CanvasTool::note, "Sticky Note (N)"}, {CanvasTool::text, "Text (T)"},
        {CanvasTool::connector, "Connector (C)"},
    };
    for (auto [tool, help] : tools) {
        EXPECT_EQ(toolbar->toolButton(tool)->toolTip(), help);
        EXPECT_FALSE(toolbar->toolButton(tool)->icon().isNull()) << help;
    }
    const std::pair<QToolButton*, const char*> controls[] = {
        {toolbar->addFolderButton(), "Add a folder to this board"},
        {toolbar->layOutButton(), "Arrange files into groups by type, date, folder, project, or similarity"},
        {toolbar->organizeButton(), "Arrange files so similar ones sit together, on this computer (Ctrl+Shift+M)"},
        {toolbar->historyButton(), "Bring back an earlier arrangement of this board (Ctrl+Alt+Z)"},
        {toolbar->sortOptionsButton(), "Set rules and choose what AI sorting can change"},
    };
    for (auto [button, help] : controls) {
        EXPECT_EQ(button->toolTip(), help);
        EXPECT_FALSE(button->icon().isNull()) << help;
    }
    // The five controls follow the picker, in order, then the search field.
    auto* row = toolbar->layout();
    std::vector<QWidget*> order;
    // Spacers and nested layouts have no widget and are skipped, so adding a stretch does not
    // shift the positions checked below.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget()) order.push_back(w);
    // One picker, five controls and the search field make seven. This has to be an ASSERT because
    // the lines below index up to 6.
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[1], toolbar->addFolderButton());
    EXPECT_EQ(order[5], toolbar->sortOptionsButton());
    EXPECT_EQ(order[6], toolbar->searchField());
    // InstantPopup opens the menu on a press anywhere on the button, so the button has no action
    // of its own.
    EXPECT_EQ(toolbar->layOutButton()->popupMode(), QToolButton::InstantPopup);
}

TEST_F(ToolbarTest, ThePickerIsBoundToTheTool) {
    openWindow();
    BoardToolbar* toolbar = boardView().toolbar();
    EXPECT_TRUE(toolbar->toolButton(CanvasTool::select)->isChecked());
    // The binding is checked both ways: a click changes the board's tool, then setting the tool on
    // the board moves the check mark and clears the old one.
    QTest::mouseClick(toolbar->toolButton(CanvasTool::lasso), Qt::LeftButton);
    EXPECT_EQ(board().tool.get(), CanvasTool::lasso);
    board().tool.set(CanvasTool::note);
    EXPECT_TRUE(toolbar->toolButton(CanvasTool::note)->isChecked());
    EXPECT_FALSE(toolbar->toolButton(CanvasTool::lasso)->isChecked());
}

TEST_F(ToolbarTest, MenusHoldTheirItemsInOrderAndCallTheBoard) {
    openWindowOnFiles();
    BoardToolbar* toolbar = boardView().toolbar();
    EXPECT_EQ(titles(toolbar->layOutButton()),
              QStringList({"Type", "Date Modified", "Folder", "Project", "AI Similarity"}));
    EXPECT_EQ(titles(toolbar->sortOptionsButton()), QStringList({"Sort Inbox with AI", "AI Sorting Rules…"}));

    item(toolbar->layOutButton(), "Type")->trigger();
    // Laying out by type finishes in the background; the preview exists only after this.
    settle();
    EXPECT_TRUE(board().organizeState.get().isPreview()) << board().organizeState.get().message;
    // Ends the preview so that the next organize starts from a settled board.
    board().keepPreview();

    // "AI Similarity" and Organize by Map start the same organize.
    item(toolbar->layOutButton(), "AI Similarity")->trigger();
    // A copy taken before the cancel. The second start is compared with it, so both have to be
    // read straight after the trigger, with no settle() that could move the state on.
    const OrganizeState fromMenu = board().organizeState.get();
    board().cancelOrganize();
    QTest::mouseClick(toolbar->organizeButton(), Qt::LeftButton);
    // Equal states show that the menu item and the button begin the same work; the next line makes
    // sure that this is a running organize and not two idle states.
    EXPECT_EQ(board().organizeState.get(), fromMenu);
    EXPECT_TRUE(fromMenu.isRunning());
    board().cancelOrganize();

    item(toolbar->sortOptionsButton(), "AI Sorting Rules…")->trigger();
    EXPECT_TRUE(board().showAISortRules.get());
    QTest::mouseClick(toolbar->historyButton(), Qt::LeftButton);
    EXPECT_TRUE(board().showHistory.get());
}

TEST_F(ToolbarTest, AddFolderAsksWithItsPromptAndAddsWhatWasChosen) {
    openWindow();
    BoardToolbar* toolbar = boardView().toolbar();
    // No folders are scripted yet, so the chooser returns none, as a cancel would: the question is
    // recorded and the board stays without sources.
    QTest::mouseClick(toolbar->addFolderButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_EQ(dialogs->choosers[0].prompt, "Add to Board");
    EXPECT_EQ(dialogs->choosers[0].startingAt, std::nullopt);
    EXPECT_TRUE(board().record.get().sources.empty());

    for (const char* name : {"one", "two"}) std::filesystem::create_directories(files.path() / name / "inner");
    dialogs->chosenFolders = {(files.path() / "one").string(), (files.path() / "two").string()};
    // Changed after the window opened, so the value has to be read when folders are added. Both
    // new sources must then leave out subfolders.
    settings->includeSubfoldersByDefault.set(false);
    QTest::mouseClick(toolbar->addFolderButton(), Qt::LeftButton);
    settle();
    const auto& sources = board().record.get().sources;
    ASSERT_EQ(sources.size(), 2u);
    for (const SourceFolder& source : sources) EXPECT_FALSE(source.includeSubfolders);
}

// A chooser that opens another board while it is up, as a nested event loop may.
class SwitchingDialogs final : public Dialogs {
public:
    std::function<void()> whileOpen;
    std::vector<std::string> chosen;
    void alert(const std::string&, const std::string&) override {}
    std::optional<std::string> chooseFolder(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool confirm(const Confirmation&) override { return true; }
    // Runs the hook before returning the choice, so the caller sees the folders only after the
    // board has changed beneath it.
    std::vector<std::string> chooseFolders(const FolderChooser&) override {
        if (whileOpen) whileOpen();
        return chosen;
    }
    void beep() override {}
};

TEST_F(ToolbarTest, AFolderChosenAfterTheBoardWentIsNotAdded) {
    seedBoard("First", 0);
    BoardRecord other = seedBoard("Other", 5);
    // The model is built by hand because its dialogs are fixed when it is made. It still shares
    // the fixture's loop, workers, defaults and settings, so settle() works as usual.
    auto switching = std::make_shared<SwitchingDialogs>();
    AppModel::Services services;
    services.board.loop = loop;
    services.board.workers = workers;
    services.board.dialogs = switching;
    services.defaults = defaults;
    services.settings = settings;
    model = std::make_unique<AppModel>(std::move(services));
    std::filesystem::create_directories(files.path() / "late");
    switching->chosen = {(files.path() / "late").string()};
    // A weak pointer lets the first board's controller go when another board opens. Its id is
    // copied now because the controller may no longer be there to ask afterwards.
    std::weak_ptr<BoardController> first = model->current.get();
    const UUID firstID = first.lock()->record.get().id;
    switching->whileOpen = [&] { model->open(other.id); };
    addFolder(*model, *settings, first);
    settle();
    // The folder must not land in Other, which merely happens to be open when the chooser returns.
    // The loop below checks that it was not written to the first board's stored record either.
    EXPECT_TRUE(model->current.get()->record.get().sources.empty());
    for (const BoardRecord& record : openStore()->boards())
        if (record.id == firstID) {
            EXPECT_TRUE(record.sources.empty());
        }
}

using ZoomControlTest = WindowFixture;

TEST_F(ZoomControlTest, ZoomStopsAt2And800PercentAndKeepsTheCentre) {
    openWindowOnFiles();
    boardView().resize(1000, 700);
    CanvasView* canvas = boardView().canvas();
    ZoomControl* zoom = boardView().zoomControl();
    canvas->setCamera(Camera(Point{-50, 20}, 1), true);
    // The centre in canvas coordinates. Mapping it to the world before and after a step shows
    // whether zooming holds the middle of the view still; the origin is off zero so that a zoom
    // about the corner would move that point.
    const Point centre{canvas->width() / 2.0, canvas->height() / 2.0};
    const Point before = canvas->camera().toWorld(centre);
    QTest::mouseClick(zoom->zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(canvas->camera().zoom, 1.25);
    EXPECT_EQ(zoom->percentButton()->text(), "125%");
    const Point after = canvas->camera().toWorld(centre);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // Far more presses than the limit needs, so the zoom has to stay at 8 however often the button
    // is pressed. The 60 presses below do the same for 0.02.
    for (int i = 0; i < 40; ++i) QTest::mouseClick(zoom->zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(canvas->camera().zoom, 8);
    EXPECT_EQ(zoom->percentButton()->text(), "800%");
    for (int i = 0; i < 60; ++i) QTest::mouseClick(zoom->zoomOutButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(canvas->camera().zoom, 0.02);
    EXPECT_EQ(zoom->percentButton()->text(), "2%");
    // Gives the delayed save time to run before the store is read; the stored camera should then
    // hold the final zoom, not one from along the way.
    loop->advance(1);
    EXPECT_FALSE(board().savesSuspended()) << board().organizeState.get().message;
    for (const BoardRecord& record : openStore()->boards())
        if (record.id == board().record.get().id) {
            EXPECT_DOUBLE_EQ(record.camera.zoom, 0.02);
        }
}

TEST_F(ZoomControlTest, ActualSizeReturnsTo100AndASecondPressChangesNothing) {
    openWindowOnFiles();
    CanvasView* canvas = boardView().canvas();
    ZoomControl* zoom = boardView().zoomControl();
    for (double start : {0.37, 0.3, 0.7, 3.3, 0.029}) {
        canvas->setCamera(Camera(Point{10, 10}, start), true);
        // Lets timers started by the camera change run out, so they do not mix with those of the
        // press.
        loop->advance(1);
        QTest::mouseClick(zoom->percentButton(), Qt::LeftButton);
        // Compared exactly, not within a tolerance: reaching 1 by multiplying from a start such as
        // 0.3 or 0.029 could leave a rounding error, and the zoom would then not count as actual
        // size.
        EXPECT_EQ(canvas->camera().zoom, 1.0) << start;
        EXPECT_EQ(zoom->percentButton()->text(), "100%");
        loop->advance(1);
        const std::size_t timers = loop->pendingTimers();
        const Camera settled = canvas->camera();
        QTest::mouseClick(zoom->percentButton(), Qt::LeftButton);
        // An unchanged timer count shows that the second press started neither an animation nor a
        // save.
        EXPECT_EQ(loop->pendingTimers(), timers) << start;
        EXPECT_EQ(canvas->camera().origin.x, settled.origin.x);
    }
}

TEST_F(ZoomControlTest, WithTheCanvasGoneTheButtonsDoNothing) {
    openWindowOnFiles();
    ZoomControl* zoom = boardView().zoomControl();
    const double shown = boardView().hud()->zoom.get();
    // Clears only the board's link to the canvas while the buttons stay on screen, so each handler
    // has to cope with there being no canvas.
    board().setCanvas({});
    for (QToolButton* button : {zoom->zoomInButton(), zoom->zoomOutButton(), zoom->percentButton(), zoom->fitButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(boardView().hud()->zoom.get(), shown);
}

TEST_F(ZoomControlTest, HelpTextsAndLooks) {
    openWindow();
    ZoomControl* zoom = boardView().zoomControl();
    EXPECT_EQ(zoom->zoomOutButton()->toolTip(), "Zoom Out (Ctrl+-)");
    EXPECT_EQ(zoom->percentButton()->toolTip(), "Actual Size (Ctrl+1)");
    EXPECT_EQ(zoom->zoomInButton()->toolTip(), "Zoom In (Ctrl+=)");
    EXPECT_EQ(zoom->fitButton()->toolTip(), "Zoom to Fit (Ctrl+0)");
    EXPECT_GE(zoom->percentButton()->minimumWidth(), 44);
    EXPECT_EQ(zoom->row()->spacing(), 2);
    EXPECT_EQ(zoom->row()->contentsMargins(), QMargins(8, 5, 8, 5));
    for (QToolButton* b : {zoom->zoomOutButton(), zoom->percentButton(), zoom->zoomInButton(), zoom->fitButton()})
        EXPECT_TRUE(b->autoRaise());
    // The canvas publishes its zoom; the percentage follows.
    boardView().hud()->zoom.set(0.125);
    // 0.125 is 12.5 percent, which rounds up to 13.
    EXPECT_EQ(zoom->percentButton()->text(), "13%");
}

TEST_F(ZoomControlTest, ZoomToFitOnAnEmptyBoardDoesNothing) {
    openWindow();
    CanvasView* canvas = boardView().canvas();
    // A zoom other than 1 makes a reset visible as well as a fit.
    canvas->setCamera(Camera(Point{5, 5}, 0.5), true);
    QTest::mouseClick(boardView().zoomControl()->fitButton(), Qt::LeftButton);
    // Long enough for a zoom animation to finish, so a fit that started late would still be
    // caught.
    loop->advance(2);
    EXPECT_EQ(canvas->camera().zoom, 0.5);
}

}  // namespace tesselwick::testing
