#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "Support/BoardControllerTestAccess.h"
#include "Views/InboxBar.h"
#include "Views/MaterialCapsule.h"
#include "Views/OrganizeBar.h"
#include "WindowFixture.h"

namespace tesselwick::testing {

using InboxBarTest = WindowFixture;

TEST_F(InboxBarTest, TheInboxBannerCountsNewFiles) {
    openWindow();
    InboxBar* bar = boardView().inboxBar();
    const std::pair<std::int64_t, const char*> cases[] = {{0, nullptr}, {1, "1 new file in the Inbox"},
                                                          {2, "2 new files in the Inbox"}, {12, "12 new files in the Inbox"}};
    for (auto [count, text] : cases) {
        board().inboxCount.set(count);
        EXPECT_EQ(bar->inboxBanner()->isVisibleTo(bar), text != nullptr) << count;
        if (text) {
            EXPECT_EQ(bar->inboxLabel()->text(), text);
        }
    }
    EXPECT_EQ(bar->showButton()->text(), "Show");
    EXPECT_EQ(bar->sortButton()->text(), "Sort with AI");
    EXPECT_EQ(bar->sortButton()->toolTip(),
              "File Inbox cards into your most similar groups, on this computer (Ctrl+Shift+I)");
    EXPECT_FALSE(bar->sortButton()->icon().isNull());
    EXPECT_EQ(bar->inboxBanner()->row()->contentsMargins(), QMargins(14, 8, 14, 8));
    EXPECT_EQ(bar->inboxBanner()->row()->spacing(), 10);
}

TEST_F(InboxBarTest, ShowAndSortWithAIReachTheBoardsInbox) {
    openWindowOnFiles();
    const SourceFolder source = board().record.get().sources.front();
    std::ofstream(std::filesystem::path(source.path) / "arrived.txt") << "a new file\n";
    board().rescan(source.id, false);
    settle();
    ASSERT_EQ(board().inboxCount.get(), 1);
    InboxBar* bar = boardView().inboxBar();
    EXPECT_EQ(bar->inboxLabel()->text(), "1 new file in the Inbox");
    QTest::mouseClick(bar->showButton(), Qt::LeftButton);
    const auto inbox = board().document().inbox();
    ASSERT_TRUE(inbox);
    EXPECT_EQ(board().selection(), IDSet{inbox->id});
    QTest::mouseClick(bar->sortButton(), Qt::LeftButton);
    EXPECT_TRUE(board().organizeState.get().isRunning());
    settle();
    // The sort the user asked for ends in a preview or a notice.
    EXPECT_FALSE(board().organizeState.get().isRunning());
    EXPECT_TRUE(board().organizeState.get().isPreview() || board().notice.get().has_value());
}

TEST_F(InboxBarTest, TheConversionRowShowsItsJobAndStopCancelsOnlyARunningOne) {
    openWindow();
    InboxBar* bar = boardView().inboxBar();
    EXPECT_FALSE(bar->conversionRow()->isVisibleTo(bar));
    auto control = std::make_shared<varnel::JobControl>();
    board().toolJob.set(BoardController::ToolJob{"Converting <b>2</b> files", 0.25, control});
    EXPECT_TRUE(bar->conversionRow()->isVisibleTo(bar));
    EXPECT_EQ(bar->jobTitle()->text(), "Converting <b>2</b> files");
    EXPECT_EQ(bar->jobTitle()->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->jobProgress()->value(), bar->jobProgress()->maximum() / 4);
    EXPECT_EQ(bar->jobProgress()->width(), 120);
    const double odd[] = {std::nan(""), -1, 3};
    const int expected[] = {0, 0, bar->jobProgress()->maximum()};
    for (int i = 0; i < 3; ++i) {
        board().toolJob.modify([&](auto& job) { job->progress = odd[i]; });
        EXPECT_EQ(bar->jobProgress()->value(), expected[i]);
    }
    // After the job has ended, Stop finds nothing to cancel.
    board().toolJob.set(std::nullopt);
    bar->stop();
    EXPECT_FALSE(control->isCancelled());
    EXPECT_FALSE(bar->conversionRow()->isVisibleTo(bar));
    board().toolJob.set(BoardController::ToolJob{"Converting", 0.5, control});
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(control->isCancelled());
}

TEST_F(InboxBarTest, TheThreeCapsulesStackInOrder8Apart) {
    openWindow();
    InboxBar* bar = boardView().inboxBar();
    board().inboxCount.set(3);
    board().toolJob.set(BoardController::ToolJob{"Converting 3 files", 0.5, std::make_shared<varnel::JobControl>()});
    board().notice.set("Filed 3\nfiles.");
    EXPECT_EQ(bar->noticeLabel()->text(), "Filed 3 files.");
    bar->layout()->activate();
    const QRect inbox = bar->inboxBanner()->geometry(), job = bar->conversionRow()->geometry(),
                notice = bar->noticeCapsule()->geometry();
    EXPECT_EQ(job.top(), inbox.bottom() + 1 + 8);
    EXPECT_EQ(notice.top(), job.bottom() + 1 + 8);
    EXPECT_NEAR(inbox.center().x(), notice.center().x(), 1);
    // Each capsule is as wide as its texts, at once.
    for (QLabel* label : {bar->inboxLabel(), bar->jobTitle(), bar->noticeLabel()})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    board().notice.set(std::nullopt);
    EXPECT_FALSE(bar->noticeCapsule()->isVisibleTo(bar));
}

// Opening a file no application opens did nothing the user could see.
TEST_F(InboxBarTest, ANoticeNamesAFileNoAppOpensAndOffersToRevealIt) {
    boardWorkspace = std::make_shared<FakeWorkspace>();
    openWindowOnFiles();
    InboxBar* bar = boardView().inboxBar();
    std::optional<CanvasItem> plan;
    for (const auto& [id, item] : board().document().items())
        if (item.path && item.path->ends_with("/plan.txt")) plan = item;
    ASSERT_TRUE(plan);
    board().show("Sorted.");
    EXPECT_FALSE(bar->revealButton()->isVisibleTo(bar)) << "a plain notice offers nothing";

    boardWorkspace->unhandled = {*plan->path};
    board().open({plan->id});
    EXPECT_TRUE(bar->noticeCapsule()->isVisibleTo(bar));
    EXPECT_EQ(bar->noticeLabel()->text(), "No app is set to open “plan.txt”.");
    ASSERT_TRUE(bar->revealButton()->isVisibleTo(bar));
    EXPECT_EQ(bar->revealButton()->text(), "Reveal in File Manager");
    QTest::mouseClick(bar->revealButton(), Qt::LeftButton);
    EXPECT_EQ(boardWorkspace->calls, (std::vector<std::string>{"open " + *plan->path, "reveal " + *plan->path}));
    loop->advance(BoardController::kNoticeDuration);
    EXPECT_FALSE(bar->noticeCapsule()->isVisibleTo(bar));
}

// A failure wore the success tick.
TEST_F(InboxBarTest, AFailureNoticeWearsAWarningAndASuccessTheTick) {
    boardWorkspace = std::make_shared<FakeWorkspace>();
    openWindowOnFiles();
    InboxBar* bar = boardView().inboxBar();
    std::optional<CanvasItem> plan;
    for (const auto& [id, item] : board().document().items())
        if (item.path && item.path->ends_with("/plan.txt")) plan = item;
    ASSERT_TRUE(plan);
    const auto symbols = [&] {
        return std::pair(bar->noticeDoneSymbol()->isVisibleTo(bar), bar->noticeFailedSymbol()->isVisibleTo(bar));
    };
    board().show("Sorted.");
    EXPECT_EQ(symbols(), std::pair(true, false));

    boardWorkspace->unhandled = {*plan->path};
    board().open({plan->id});
    EXPECT_TRUE(board().noticeFailed.get());
    EXPECT_EQ(symbols(), std::pair(false, true));
    const QImage warned = bar->noticeCapsule()->grab().toImage();

    // The next notice that tells of success has its tick back.
    board().show("Sorted.");
    EXPECT_EQ(symbols(), std::pair(true, false));
    EXPECT_NE(bar->noticeCapsule()->grab().toImage(), warned);
}

// An agent's run of like changes shows one notice again and again: the bar
// is laid out again only when what it shows differs.
TEST_F(InboxBarTest, TheSameNoticeAgainLeavesTheBarAsItIs) {
    openWindowOnFiles();
    InboxBar* bar = boardView().inboxBar();
    int layouts = 0;
    bar->contentChanged = [&, placed = bar->contentChanged] {
        ++layouts;
        if (placed) placed();
    };
    board().show("Moved 1 file to “Picked”.");
    EXPECT_EQ(layouts, 1);
    board().show("Moved 1 file to “Picked”.");
    EXPECT_EQ(layouts, 1) << "the same notice laid out again";

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a failure", [&] { board().showFailure("Moved 1 file to “Picked”."); }},
        {"another text", [&] { board().show("Moved 2 files to “Picked”."); }},
        {"files to reveal", [&] { board().show("Moved 2 files to “Picked”.", {"/tmp/a.txt"}); }},
        {"another width", [&] { bar->setAvailableWidth(300); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const int before = layouts;
        change();
        EXPECT_GT(layouts, before);
    }
    EXPECT_EQ(bar->noticeLabel()->text().isEmpty(), false);
    EXPECT_TRUE(bar->revealButton()->isVisibleTo(bar));
    EXPECT_TRUE(bar->noticeDoneSymbol()->isVisibleTo(bar));
}

using OrganizeBarTest = WindowFixture;

TEST_F(OrganizeBarTest, EachStateShowsItsItems) {
    openWindow();
    OrganizeBar* bar = boardView().organizeBar();
    struct Case {
        OrganizeState state;
        bool capsule, progress, cancel, stars, undo, keep, warning, ok;
    };
    const Case cases[] = {
        {OrganizeState::running(0.4, "Reading files…"), true, true, true, false, false, false, false, false},
        {OrganizeState::preview("Arranged 6 files."), true, false, false, true, true, true, false, false},
        {OrganizeState::failed("Nothing to arrange."), true, false, false, false, false, false, true, true},
        {OrganizeState::idle(), false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        board().organizeState.set(c.state);
        const std::string at = c.state.message;
        EXPECT_EQ(bar->capsule()->isVisibleTo(bar), c.capsule) << at;
        EXPECT_EQ(bar->progress()->isVisibleTo(bar), c.progress) << at;
        EXPECT_EQ(bar->cancelButton()->isVisibleTo(bar), c.cancel) << at;
        EXPECT_EQ(bar->starsSymbol()->isVisibleTo(bar), c.stars) << at;
        EXPECT_EQ(bar->undoButton()->isVisibleTo(bar), c.undo) << at;
        EXPECT_EQ(bar->keepButton()->isVisibleTo(bar), c.keep) << at;
        EXPECT_EQ(bar->warningSymbol()->isVisibleTo(bar), c.warning) << at;
        EXPECT_EQ(bar->okButton()->isVisibleTo(bar), c.ok) << at;
    }
    board().organizeState.set(OrganizeState::running(0.4, "x"));
    EXPECT_EQ(bar->progress()->value(), 400);
    EXPECT_EQ(bar->progress()->width(), 120);
    EXPECT_EQ(bar->capsule()->row()->spacing(), 12);
    EXPECT_EQ(bar->capsule()->row()->contentsMargins(), QMargins(16, 10, 16, 10));
    EXPECT_LE(bar->capsule()->maximumWidth(), 720);
}

TEST_F(OrganizeBarTest, TheBarMovesInFromTheBottomOnItsSpringAndLeavesAtOnce) {
    openWindow();
    BoardView& view = boardView();
    view.resize(1000, 700);
    OrganizeBar* bar = view.organizeBar();
    board().organizeState.set(OrganizeState::running(0.1, "Reading files…"));
    EXPECT_DOUBLE_EQ(bar->entryOpacity(), 0);
    EXPECT_GT(bar->entryOffset(), bar->height());
    EXPECT_GT(bar->geometry().top(), 700 - 18 - bar->height());
    loop->advance(0.1);
    const double early = bar->entryOffset();
    EXPECT_GT(bar->entryOpacity(), 0);
    EXPECT_LT(early, bar->height() + 18);
    // Progress updates while entering do not restart it.
    board().organizeState.set(OrganizeState::running(0.2, "Reading files…"));
    loop->advance(0.05);
    EXPECT_LT(bar->entryOffset(), early);
    loop->advance(ViewStyle::kBarSpring.duration());
    EXPECT_DOUBLE_EQ(bar->entryOffset(), 0);
    EXPECT_DOUBLE_EQ(bar->entryOpacity(), 1);
    EXPECT_EQ(bar->geometry().bottom() + 1, 700 - 18);
    board().cancelOrganize();
    EXPECT_FALSE(bar->capsule()->isVisibleTo(bar));
}

TEST_F(OrganizeBarTest, LongMessagesAreCutToOneLineRunningAndTwoOtherwise) {
    openWindow();
    OrganizeBar* bar = boardView().organizeBar();
    const std::string longText(400, 'w');
    board().organizeState.set(OrganizeState::running(0.1, longText));
    const int line = bar->message()->fontMetrics().lineSpacing();
    EXPECT_LE(bar->message()->maximumHeight(), line);
    EXPECT_TRUE(bar->message()->text().endsWith(QChar(0x2026)));
    board().organizeState.set(OrganizeState::preview(longText + " " + longText));
    EXPECT_LE(bar->message()->maximumHeight(), 2 * line);
    EXPECT_TRUE(bar->message()->wordWrap());
}

TEST_F(OrganizeBarTest, CancelAndOKReturnToIdle) {
    openWindow();
    OrganizeBar* bar = boardView().organizeBar();
    board().organizeState.set(OrganizeState::running(0.2, "Reading files…"));
    QTest::mouseClick(bar->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(board().organizeState.get(), OrganizeState::idle());
    board().organizeState.set(OrganizeState::failed("It failed."));
    QTest::mouseClick(bar->okButton(), Qt::LeftButton);
    EXPECT_EQ(board().organizeState.get(), OrganizeState::idle());
    // OK on a state that moved on changes nothing.
    board().organizeState.set(OrganizeState::running(0.3, "Again"));
    bar->acknowledgeFailure();
    EXPECT_TRUE(board().organizeState.get().isRunning());
}

TEST_F(OrganizeBarTest, KeepLayoutSavesOnce0Point6SecondsLater) {
    openWindow();
    OrganizeBar* bar = boardView().organizeBar();
    const UUID id = board().record.get().id;
    board().enterPreview("Arranged.");
    // Straight into the document: the controller's own commands would keep the preview first.
    BoardControllerTestAccess::performInDocument(board(), "Add Note", true, [](Transaction& t) {
        CanvasItem note;
        note.id = UUID::random();
        note.kind = ItemKind::note;
        note.text = "kept";
        note.frame = Rect(0, 0, 200, 200);
        t.set(note);
    });
    auto stored = [&] {
        for (const CanvasItem& item : openStore()->items(id))
            if (item.text == "kept") return true;
        return false;
    };
    loop->advance(2);
    EXPECT_FALSE(stored());
    QTest::mouseClick(bar->keepButton(), Qt::LeftButton);
    const std::size_t timers = loop->pendingTimers();
    QTest::mouseClick(bar->keepButton(), Qt::LeftButton);
    EXPECT_EQ(loop->pendingTimers(), timers);
    EXPECT_EQ(board().organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(board().savesSuspended());
    loop->advance(0.59);
    EXPECT_FALSE(stored());
    loop->advance(0.02);
    EXPECT_TRUE(stored());
}

TEST_F(OrganizeBarTest, ReturnKeepsThePreviewOnlyWhileNoTextFieldHasTheFocus) {
    openWindow();
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    board().enterPreview("Arranged.");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(board().organizeState.get().isPreview());
    CanvasView* canvas = boardView().canvas();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Return);
    EXPECT_EQ(board().organizeState.get(), OrganizeState::idle());
}

// A clicked bar button that then hides would hand the focus on to the search
// field, which would take the next tool key as text.
TEST_F(OrganizeBarTest, AfterABarButtonTheNextToolKeyStillReachesTheCanvas) {
    openWindow();
    OrganizeBar* organize = boardView().organizeBar();
    InboxBar* inbox = boardView().inboxBar();
    CanvasView* canvas = boardView().canvas();
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    struct Case {
        const char* name;
        std::function<void()> enter;
        QPushButton* button;
    };
    const Case cases[] = {
        {"Keep Layout", [&] { board().enterPreview("Arranged."); }, organize->keepButton()},
        {"Undo", [&] { board().enterPreview("Arranged."); }, organize->undoButton()},
        {"OK", [&] { board().organizeState.set(OrganizeState::failed("Nothing to arrange.")); }, organize->okButton()},
        {"Sort with AI", [&] { board().inboxCount.set(2); }, inbox->sortButton()},
        {"Show", [&] { board().inboxCount.set(2); }, inbox->showButton()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board().tool.set(CanvasTool::select);
        c.enter();
        canvas->setFocus();
        ASSERT_TRUE(c.button->isVisible());
        QTest::mouseClick(c.button, Qt::LeftButton);
        settle();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_H);
        EXPECT_EQ(focused, canvas);
        EXPECT_EQ(board().tool.get(), CanvasTool::hand);
        EXPECT_TRUE(field->text().isEmpty());
        field->clear();
        board().inboxCount.set(0);
        board().organizeState.set(OrganizeState::idle());
    }
}

TEST_F(OrganizeBarTest, UndoOfARealOrganizeByMapBringsTheArrangementBack) {
    openWindowOnFiles();
    std::map<UUID, Rect> before;
    for (const auto& [id, item] : board().document().items())
        if (item.kind == ItemKind::file) before[id] = item.frame;
    ASSERT_GE(before.size(), 6u);
    QTest::mouseClick(boardView().toolbar()->organizeButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(board().organizeState.get().isPreview()) << board().organizeState.get().message;
    bool moved = false;
    for (const auto& [id, frame] : before) moved |= board().document().items().at(id).frame != frame;
    EXPECT_TRUE(moved);
    QTest::mouseClick(boardView().organizeBar()->undoButton(), Qt::LeftButton);
    loop->advance(1);
    EXPECT_EQ(board().organizeState.get(), OrganizeState::idle());
    for (const auto& [id, frame] : before) EXPECT_EQ(board().document().items().at(id).frame, frame);
}

}  // namespace tesselwick::testing
