/*
 * Follows the guide card in the corner of the board from its arrival through its five steps to the
 * finale or a skip. The record held by the guide decides everything shown: the card presents the
 * first step neither completed nor skipped, and the ring, the cards behind and the glow follow
 * from the same record. Tests either set a record outright or click as a user would, then move the
 * fixture's loop by hand to get past delays and animations. They also cover what must not happen,
 * such as a step recorded for a refused action or presses caught where nothing is drawn.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "Support/BoardControllerTestAccess.h"
#include "Welcome/GuideCardFace.h"
#include "Welcome/PillButton.h"
#include "Welcome/ProgressRing.h"
#include "Views/OrganizeBar.h"
#include "Views/ZoomControl.h"
#include "Model/OrganizeState.h"
#include "WelcomeFixture.h"

namespace tesselwick::testing {
namespace {

// The card is looked up anew through guideCard() in most places, because opening another board
// replaces it.
class GuideCardTest : public WelcomeFixture {
public:
    // The window on a board of files, the card arrived.
    GuideCard& cardOnFiles() {
        // The board is opened before the window, so the card is made with cards already on the
        // board and waits 0.6 s and not 1.6; one second is enough for it to arrive.
        openBoardOfFiles();
        openWelcomeWindow();
        loop->advance(1);
        processEvents();
        return *guideCard();
    }
    // Empty when the card has no face, as after the guide is over, so a comparison fails without
    // reading through a null pointer.
    QString title() { return guideCard()->face() ? guideCard()->face()->title()->text() : QString(); }
    // Time for a change of card to play out, then for the layout that follows from it.
    void settleCard() {
        loop->advance(1.5);
        processEvents();
    }
};

TEST_F(GuideCardTest, EachStepShowsItsCard) {
    struct Row {
        GuideStep step;
        const char* symbol;
        const char* title;
        const char* detail;
        const char* action;
    };
    const Row rows[] = {
        {GuideStep::addFolder, "folder.badge.plus", "Add your first folder", "Its files become cards on this board", "Add Folder"},
        {GuideStep::arrange, "square.grid.2x2", "Arrange into groups", "Sort every card by kind in one click", "Arrange"},
        {GuideStep::convert, "arrow.triangle.2.circlepath", "Convert with a flick", "Hold Shift while dragging a card", "Got It"},
        {GuideStep::shelf, "sidebar.right", "Keep files at hand", "The Shelf slides out at the screen's edge", "Open Shelf"},
        {GuideStep::search, "magnifyingglass", "Find anything", "By name, text inside, or meaning", "Search"},
    };
    openWelcomeWindow();
    loop->advance(2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Every step before the row's own is skipped, which makes the row's step the first one
        // open. The record starts empty each time, so rows do not depend on one another.
        WelcomeGuide record;
        for (GuideStep step : kAllGuideSteps)
            if (step < row.step) record.skipped.insert(step);
        guide->guide.set(record);
        settleCard();
        GuideCard* card = guideCard();
        ASSERT_EQ(card->content(), GuideCard::Content::step);
        EXPECT_EQ(card->face()->step(), row.step);
        EXPECT_EQ(card->face()->ring()->symbol(), row.symbol);
        EXPECT_EQ(card->face()->title()->text(), row.title);
        EXPECT_EQ(card->face()->detail()->text(), row.detail);
        // Plain text, so no part of a title is ever read as markup.
        EXPECT_EQ(card->face()->title()->textFormat(), Qt::PlainText);
        EXPECT_EQ(card->actionButton()->text(), row.action);
        EXPECT_EQ(card->skipAllButton()->text(), "Skip All");
        EXPECT_EQ(card->face()->nextButton()->toolTip(), "Next tip");
        // The deck shows at most three cards, one of them in front. Five, four and three steps
        // left give 2 behind, two give 1, and the last gives 0.
        EXPECT_EQ(card->backCardCount(), std::min(record.remaining(), 3) - 1);
    }
}

TEST_F(GuideCardTest, StatesAsRows) {
    openWelcomeWindow();
    GuideCard* card = guideCard();
    // waiting: nothing shows yet on the empty board; 1.6 s.
    EXPECT_FALSE(card->arrived());
    EXPECT_EQ(card->arrival(), 0);
    // Brings the clock to 1.59, and the next step to 1.61: one just before and one just after the
    // delay of 1.6.
    loop->advance(1.59);
    EXPECT_FALSE(card->arrived());
    loop->advance(0.02);
    EXPECT_TRUE(card->arrived());
    settleCard();
    EXPECT_NEAR(card->arrival(), 1, 1e-3);
    EXPECT_EQ(card->content(), GuideCard::Content::step);

    // step → finale → over
    guide->guide.set(WelcomeGuide{{GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf}, {}, false});
    settleCard();
    // Search was the one step left, and any text in the field completes it, so this ends the
    // guide.
    board().searchText.set("x");
    EXPECT_TRUE(guide->justFinished.get());
    EXPECT_EQ(card->content(), GuideCard::Content::finale);
    EXPECT_EQ(title(), "You're all set");
    // Nothing is left to skip or do, so the finale has neither the next button nor the row below.
    EXPECT_FALSE(card->face()->nextButton());
    EXPECT_FALSE(card->buttonRow());
    EXPECT_FALSE(guideGlow()->glows());
    // The finale lasts 2.6 s; these two steps end at 2.59 and 2.61.
    loop->advance(2.59);
    EXPECT_TRUE(card->finale());
    loop->advance(0.02);
    EXPECT_FALSE(card->finale());
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(card->content(), GuideCard::Content::none);
    EXPECT_FALSE(card->isShowing());
    // Presses pass through as soon as the card is over, without waiting for its face to go.
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The face stays for the way out and is gone only after this; then the card takes no height in
    // the corner stack.
    settleCard();
    EXPECT_FALSE(card->face());
    EXPECT_EQ(card->sizeHint().height(), 0);
}

TEST_F(GuideCardTest, BoardWithAFolderStartsAtArrangeAfterSixTenths) {
    GuideCard& card = cardOnFiles();
    (void)card;
    // Completed without a click, by the folder already on the board, so the guide opens at its
    // second step.
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::addFolder));
    EXPECT_EQ(title(), "Arrange into groups");
    // One step of five.
    EXPECT_DOUBLE_EQ(guideCard()->face()->ring()->progress(), 0.2);
    // 0.6 s after the reveal on a board with cards.
    intro->revealed.set(false);
    // Hiding takes the arrival back, so the delay runs again from the next reveal.
    EXPECT_FALSE(guideCard()->arrived());
    intro->revealed.set(true);
    loop->advance(0.59);
    EXPECT_FALSE(guideCard()->arrived());
    loop->advance(0.02);
    EXPECT_TRUE(guideCard()->arrived());
}

TEST_F(GuideCardTest, BackCardsFollowRemaining) {
    openWelcomeWindow();
    loop->advance(2);
    // Pairs of steps left and cards expected behind the front one.
    const std::vector<std::pair<int, int>> cases = {{5, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 0}};
    for (auto [remaining, backCards] : cases) {
        WelcomeGuide record;
        int through = 5 - remaining;
        // The first 5 - remaining steps are marked completed: for two left, `through` starts at 3
        // and the first three go in. Completed steps shrink the deck just as skipped ones do.
        for (GuideStep step : kAllGuideSteps)
            if (through-- > 0) record.completed.insert(step);
        guide->guide.set(record);
        EXPECT_EQ(guideCard()->backCardCount(), backCards) << remaining;
    }
}

TEST_F(GuideCardTest, SearchTextCompletesSearchAtOnce) {
    cardOnFiles();
    board().searchText.set("plan");
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::search));
    // Steps may be completed out of order. The card stays on the first open one, and search will
    // simply not come up later.
    EXPECT_EQ(title(), "Arrange into groups") << "the current card stays";
    // Two of five, the folder and the search; three are left, which still gives two cards behind.
    EXPECT_DOUBLE_EQ(guideCard()->face()->ring()->progress(), 0.4);
    EXPECT_EQ(guideCard()->backCardCount(), 2);
}

TEST_F(GuideCardTest, NewGuideRingShowsFourPercent) {
    openWelcomeWindow();
    loop->advance(2);
    // With no step done the progress is 0, but a small arc is drawn so the ring does not look
    // empty.
    EXPECT_DOUBLE_EQ(guideCard()->face()->ring()->drawnArc(), 0.04);
}

TEST_F(GuideCardTest, ActionsAsRows) {
    GuideCard& card = cardOnFiles();
    // Arrange: organizes by type, then records.
    QTest::mouseClick(card.actionButton(), Qt::LeftButton);
    // Arranging goes on after the click returns, and the step is recorded only once it has
    // finished.
    settle();
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::arrange));
    settleCard();
    EXPECT_EQ(title(), "Convert with a flick");
    // Got It.
    QTest::mouseClick(guideCard()->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::convert));
    settleCard();
    EXPECT_EQ(title(), "Keep files at hand");
    // Open Shelf shows the Shelf without peeking; the Shelf records the step.
    QTest::mouseClick(guideCard()->actionButton(), Qt::LeftButton);
    // The list holds the argument of each call, so this also says that the Shelf was shown exactly
    // once.
    EXPECT_EQ(shelf->shows, std::vector<bool>{false});
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::shelf));
    settleCard();
    EXPECT_EQ(title(), "Find anything");
    // Search focuses the window's search field at the next turn; the step waits for text.
    QTest::mouseClick(guideCard()->actionButton(), Qt::LeftButton);
    // The focus is moved at a later turn of the loop, so the loop has to go round before it can be
    // seen.
    loop->advance(0.01);
    QLineEdit* field = window->findChild<QLineEdit*>("boardSearchField");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus());
    // Opening the field is not yet a search.
    EXPECT_FALSE(guide->guide.get().completed.contains(GuideStep::search));
    // One character is enough. With the four steps before it done, search is the last, so the
    // finale follows at once.
    QTest::keyClicks(field, "p");
    EXPECT_TRUE(guide->justFinished.get());
    EXPECT_EQ(guideCard()->content(), GuideCard::Content::finale);
}

// Every file card goes into a fresh Inbox and the folder's group goes, as
// when a folder's subfolders have just been turned on.
void moveEveryFileToTheInbox(BoardController& board) {
    const BoardDocument& document = board.document();
    // The ids are gathered first, since they are handed over as one list after the items have been
    // changed.
    std::vector<UUID> files;
    for (const auto& [id, item] : document.items())
        if (item.kind == ItemKind::file) files.push_back(id);
    BoardControllerTestAccess::performInDocument(board, "Into the Inbox", false, [&](Transaction& transaction) {
        for (const auto& [id, item] : document.items()) {
            if (item.kind == ItemKind::region) transaction.remove(id);
            // The file is detached from the group that is being removed, so it does not name a
            // parent that is gone.
            if (item.kind == ItemKind::file) transaction.update(id, [](CanvasItem& card) { card.parentID.reset(); });
        }
        // Comes after the loop, so the Inbox it provides is not among the regions removed there.
        document.append(files, document.ensureInbox(transaction), {}, transaction);
    });
}

TEST_F(GuideCardTest, ArrangeRecordsTheStepOnlyWhenTheBoardWasArranged) {
    GuideCard& card = cardOnFiles();
    // A reference to the live document, so each look at it below sees the board as it is by then.
    const BoardDocument& document = board().document();
    // The folder's group made the user's own: nothing is left to lay out.
    BoardControllerTestAccess::performInDocument(board(), "Mine", false, [&](Transaction& transaction) {
        // A region that is not generated counts as made by the user, and arranging leaves the
        // files in such regions where they are. With every file in one, there is nothing to lay
        // out and the request fails.
        for (const auto& [id, item] : document.items())
            if (item.kind == ItemKind::region)
                transaction.update(id, [](CanvasItem& region) { region.isGenerated = false; });
    });
    // Called directly, as the card's button would, so the outcome does not depend on which step
    // the card shows.
    card.perform(GuideStep::arrange);
    settle();
    EXPECT_EQ(board().organizeState.get().kind, OrganizeState::Kind::failed);
    EXPECT_FALSE(guide->guide.get().completed.contains(GuideStep::arrange)) << "refused, so not done";

    // Every file in the Inbox: the guide lays those out and the Inbox goes.
    moveEveryFileToTheInbox(board());
    const std::size_t waiting = document.inboxFiles().size();
    // Arranging wants at least two files to lay out; with fewer, the success below could not be
    // expected.
    ASSERT_GE(waiting, 2u);
    card.perform(GuideStep::arrange);
    settle();
    // A successful arrangement is first a preview, which the user may keep or not. The step counts
    // as done already.
    EXPECT_TRUE(board().organizeState.get().isPreview());
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::arrange));
    EXPECT_FALSE(document.inbox().has_value());
    // Counts the files whose parent is a generated group. Equal to the number that waited, it
    // shows that no file was left loose or lost. The parent is tested before it is looked up.
    std::size_t grouped = 0;
    for (const auto& [id, item] : document.items())
        if (item.kind == ItemKind::file && item.parentID && document.find(*item.parentID)->isGenerated) ++grouped;
    EXPECT_EQ(grouped, waiting);
}

// A click through the window as the platform delivers it: to whatever is
// drawn under the point, found by hit testing.
void clickInWindow(QWidget* window, QWidget* at, QPoint point) {
    // Sent to the native window and not to a widget, so Qt has to find the receiver itself. A
    // click sent to a widget would reach it even when something else lay on top.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at->mapTo(window, point));
}

// The corner stack took every press inside its 340-point box, drawn or not.
TEST_F(GuideCardTest, PressesReachWhateverIsDrawnUnderTheCornerStack) {
    GuideCard& card = cardOnFiles();
    settleCard();
    BoardView& view = boardView();
    QWidget* stack = view.zoomStack();
    QWidget* zoom = view.zoomControl();
    ASSERT_TRUE(card.isShowing());
    const auto hit = [&](QPoint point) { return view.childAt(point); };
    // childAt() gives the deepest widget under the point, which may be a label or button inside
    // the one meant, so descendants count too.
    const auto inside = [](QWidget* widget, QWidget* found) { return found == widget || widget->isAncestorOf(found); };
    // Measured while everything is shown and kept, so the same points can be tried again once the
    // card is gone.
    const QRect zoomBox = rectIn(zoom, &view);
    const QRect buttons = rectIn(card.buttonRow(), &view);
    // The point left of the zoom control is 10 in from the stack's edge, so it needs this room to
    // lie clear of the control.
    ASSERT_GT(zoomBox.left() - stack->geometry().left(), 40) << "room left of the zoom control";

    // Where the card, its buttons and the zoom control are drawn, they take the press.
    EXPECT_TRUE(inside(zoom, hit(zoomBox.center())));
    EXPECT_TRUE(inside(&card, hit(rectIn(card.face(), &view).center())));
    EXPECT_TRUE(inside(card.actionButton(), hit(rectIn(card.actionButton(), &view).center())));
    // Elsewhere in the box, the canvas under it does.
    const QPoint leftOfZoom(stack->geometry().left() + 10, zoomBox.center().y());
    const QPoint leftOfButtons(stack->geometry().left() + 10, buttons.center().y());
    // Half of the 14 between the card's part of the stack and the zoom control.
    const QPoint inTheGap(zoomBox.center().x(), zoomBox.top() - 7);
    for (QPoint point : {leftOfZoom, leftOfButtons, inTheGap}) EXPECT_TRUE(inside(view.canvas(), hit(point))) << point.x() << "," << point.y();

    // The organize bar's right end under the box: OK and Keep Layout work there.
    struct Row {
        OrganizeState state;
        // A pointer to the getter, since each state shows a different button and the bar is asked
        // only after the state is set.
        QPushButton* (OrganizeBar::*button)() const;
    };
    // The messages are long on purpose: they widen the bar until its right end is under the corner
    // stack.
    for (const Row& row : {Row{OrganizeState::failed("Add at least two files to lay out. Files inside regions you made are left where they are."), &OrganizeBar::okButton},
                           Row{OrganizeState::preview("Arranged 12 files by type into 4 groups. A longer message to widen the bar."), &OrganizeBar::keepButton}}) {
        // Set by hand, so the bar can be tried in both states without arranging anything.
        board().organizeState.set(row.state);
        loop->advance(1);
        processEvents();
        QPushButton* button = (view.organizeBar()->*row.button)();
        const QRect box = rectIn(button, &view);
        const QPoint rightEnd(box.right() - 3, box.center().y());
        // Without this overlap the click would succeed for no reason to do with the stack.
        ASSERT_TRUE(stack->geometry().contains(rightEnd)) << "the bar's right end lies under the corner stack";
        EXPECT_EQ(hit(rightEnd), button);
        clickInWindow(window.get(), &view, rightEnd);
        processEvents();
        // Back to idle means the button's own action ran, and not just that the press landed
        // somewhere.
        EXPECT_EQ(board().organizeState.get().kind, OrganizeState::Kind::idle) << button->text().toStdString();
    }

    // With the guide over, only the zoom control is left to take presses.
    card.skipAll();
    settleCard();
    // The stack is still there for the zoom control, so its box is empty above and beside it, and
    // those parts must let presses through.
    EXPECT_TRUE(inside(zoom, hit(zoomBox.center())));
    for (QPoint point : {leftOfZoom, leftOfButtons, inTheGap}) EXPECT_TRUE(inside(view.canvas(), hit(point)));
}

TEST_F(GuideCardTest, AddFolderActionAsksForFolders) {
    openWelcomeWindow();
    loop->advance(2);
    processEvents();
    const std::filesystem::path folder = writeBoardFiles("Docs");
    // The answer is set before the click, because the chooser is asked for during it.
    dialogs->chosenFolders = {folder.string()};
    QTest::mouseClick(guideCard()->actionButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs->choosers.size(), 1u);
    settle();
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::addFolder)) << "watcher 4";
}

TEST_F(GuideCardTest, SearchWithoutACanvasDoesNothing) {
    // The last service is the canvas, left null here, so there is no search field to move to.
    GuideCard::Services services{loop, guide, intro, shelf, nullptr};
    app();
    auto boardless = std::make_shared<QWidget>();
    // Declared after its parent and before the card, so destruction runs from the card outward and
    // no child is deleted twice.
    QWidget stack(boardless.get());
    GuideCard card(app().current.get(), services, &stack);
    card.perform(GuideStep::search);
    // The search step waits for text in any case, so asking for it leaves the record as it was.
    EXPECT_FALSE(guide->guide.get().completed.contains(GuideStep::search));
}

TEST_F(GuideCardTest, NextTipAndSkipAll) {
    openWelcomeWindow();
    loop->advance(2);
    processEvents();
    QTest::mouseClick(guideCard()->face()->nextButton(), Qt::LeftButton);
    // Passing over a tip records it as skipped and not as completed.
    EXPECT_EQ(guide->guide.get().skipped, std::set<GuideStep>{GuideStep::addFolder});
    settleCard();
    EXPECT_EQ(title(), "Arrange into groups");

    // Next tip on the last open step: no finale, card and glow go.
    guide->guide.set(WelcomeGuide{{}, {GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf}, false});
    settleCard();
    EXPECT_EQ(title(), "Find anything");
    QTest::mouseClick(guideCard()->face()->nextButton(), Qt::LeftButton);
    // The finale is for a guide whose last step was completed. Skipping the last step just ends
    // it.
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(guideCard()->content(), GuideCard::Content::none);
    EXPECT_FALSE(guideGlow()->glows());

    // Skip All with steps left.
    guide->restart(nullptr);
    // The guide starts over with all five steps open, so Skip All is tried with steps still left.
    settleCard();
    QTest::mouseClick(guideCard()->skipAllButton(), Qt::LeftButton);
    EXPECT_TRUE(guide->guide.get().dismissed);
    EXPECT_EQ(guideCard()->content(), GuideCard::Content::none);
    EXPECT_FALSE(guideGlow()->glows());
    // Read through a new Defaults from the same path, so the dismissal has to have been written to
    // disk and not just held in memory.
    EXPECT_TRUE(Defaults(Defaults::defaultPath()).data(GuideController::kDefaultsKey).has_value());
    EXPECT_TRUE(WelcomeGuide::decode(*Defaults(Defaults::defaultPath()).data(GuideController::kDefaultsKey))->dismissed);
}

TEST_F(GuideCardTest, ArrivalAndFinaleAcrossABoardSwitch) {
    openWelcomeWindow();
    loop->advance(0.5);
    // A QPointer turns null when its widget is deleted, which is how the test sees that the first
    // card is gone.
    QPointer<GuideCard> first = guideCard();
    // A second board opens before the first card arrived: its timer finds nothing.
    addBoard("Second", 5);
    app().open(app().boards.get().back().id);
    processEvents();
    // The first card was deleted 0.5 s into its wait of 1.6 s, with its timer still to come.
    EXPECT_FALSE(first);
    GuideCard* second = guideCard();
    EXPECT_FALSE(second->arrived());
    // Passes the moment the first card's timer was due, 1.1 s from here, as well as the second
    // card's own delay, which began when its board opened.
    loop->advance(1.61);
    EXPECT_TRUE(second->arrived());

    // A finale running when the board changes still clears justFinished.
    guide->guide.set(WelcomeGuide{{GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf}, {}, false});
    // The last open step, recorded directly, starts the finale on the card now shown.
    guide->record(GuideStep::search);
    EXPECT_TRUE(guideCard()->finale());
    app().open(app().boards.get().front().id);
    processEvents();
    EXPECT_FALSE(guideCard()->finale()) << "a new card starts without the finale";
    // Changing boards takes away the card but does not cut the finale's time short.
    EXPECT_TRUE(guide->justFinished.get());
    // Past the 2.6 s counted from the finale's start; the flag is cleared although the card that
    // began it no longer exists.
    loop->advance(2.61);
    EXPECT_FALSE(guide->justFinished.get());
}

TEST_F(GuideCardTest, NoHitsWhileHiddenByTheIntro) {
    openWelcomeWindow();
    loop->advance(2);
    processEvents();
    GuideCard* card = guideCard();
    EXPECT_FALSE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    intro->revealed.set(false);
    // Changes with the signal, before any time has passed, so a card still fading out cannot be
    // pressed.
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(card->arrived());
    EXPECT_FALSE(guideGlow()->glows());
    // The button keeps its place in the layout while hidden, so this is a point where it would be
    // hit if the card took presses.
    const QPoint onCard = rectIn(card->actionButton(), &boardView()).center();
    EXPECT_NE(boardView().childAt(onCard), card->actionButton());
    // The backdrop never takes hits.
    EXPECT_TRUE(card->backdrop()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(GuideCardTest, GlowFadesLightAndDark) {
    openWelcomeWindow();
    GuideGlow* glow = guideGlow();
    EXPECT_TRUE(glow->glows());
    // The full light strength is there at once; no fade runs for a glow that is due from the
    // start.
    EXPECT_DOUBLE_EQ(glow->opacity(), 0.5) << "already glowing when made";
    guide->dismiss();
    // Half of the 1.2 s fade, so the value lies strictly between the ends; the next step brings
    // the time to 1.21 and the glow to 0.
    loop->advance(0.6);
    EXPECT_GT(glow->opacity(), 0);
    EXPECT_LT(glow->opacity(), 0.5);
    loop->advance(0.61);
    EXPECT_DOUBLE_EQ(glow->opacity(), 0);
    // Coming back waits 0.8 s, then fades over 1.2 s; dark glows at 0.22.
    useAppearance(true);
    glow->setPalette(darkPalette());
    guide->restart(nullptr);
    // Just short of the 0.8 s delay, so the fade has not begun.
    loop->advance(0.79);
    EXPECT_DOUBLE_EQ(glow->opacity(), 0);
    // Brings the time to 2.01, past the delay and the fade together, 0.8 + 1.2.
    loop->advance(1.22);
    EXPECT_DOUBLE_EQ(glow->opacity(), 0.22);
    useAppearance(false);
}

}  // namespace
}  // namespace tesselwick::testing
