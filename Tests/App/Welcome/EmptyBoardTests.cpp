/*
 * Drives the view shown on an empty board through a real welcome window, with time moved by hand
 * on the fixture's loop. The tests follow its staged entrance to the millisecond, tie its
 * visibility to the intro's reveal and to what the board holds, and check which parts take the
 * mouse. Folder choosers are stood in for by the fixture's dialogs, which record each request and
 * answer with the folders set beforehand. That answer must therefore be in place before a click,
 * and what follows from it is looked at after settle() and processEvents().
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>

#include "Welcome/BlurRevealText.h"
#include "Welcome/EmptyBoardIllustration.h"
#include "Welcome/PillButton.h"
#include "Welcome/WelcomeTexts.h"
#include "WelcomeFixture.h"

namespace tesselwick::testing {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class EmptyBoardTest : public WelcomeFixture {};

TEST_F(EmptyBoardTest, EntersAtOnceWhenRevealedAndStagesItsParts) {
    openWelcomeWindow();
    EmptyBoardView* view = emptyBoard();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_TRUE(view->shown());
    EmptyBoardIllustration* illustration = view->illustration();
    BlurRevealText* sentence = view->sentence();
    // An assertion that stops the test, because the words are looked up by index as far as 15
    // below.
    ASSERT_EQ(sentence->words().size(), 16u);
    // The words are animated one by one, but assistive tools are given the sentence in one piece.
    EXPECT_EQ(sentence->accessibleName(), QString::fromUtf8(WelcomeTexts::kEmptyBoardSentence));

    // Sampled after the change: rows start 0.07 apart, words 0.045 apart from 0.35, the group at 1.15.
    loop->advance(0.069);
    // At 0.069 the first row is under way and the second, due at 0.07, has not begun: it is still
    // clear and at its full drop of 14.
    EXPECT_GT(illustration->rowOpacity(0), 0);
    EXPECT_EQ(illustration->rowOpacity(1), 0);
    EXPECT_GT(illustration->gridOpacity(), 0);
    EXPECT_LT(illustration->gridOpacity(), 1);
    EXPECT_NEAR(illustration->rowDrop(1), 14, 1e-9);
    // Brings the clock to 0.351, just past the first word's start and well before the second's at
    // 0.395.
    loop->advance(0.35 - 0.069 + 0.001);
    EXPECT_GT(sentence->look(0).opacity, 0);
    EXPECT_EQ(sentence->look(1).opacity, 0);
    // Blur 8 and drop 6 are where a word stands before its turn; both have to run down to 0.
    EXPECT_NEAR(sentence->look(1).blur, 8, 1e-9);
    EXPECT_NEAR(sentence->look(1).drop, 6, 1e-9);
    // Brings the clock to 1.023. The last word has index 15 and starts at 0.35 + 15 * 0.045 =
    // 1.025, so this is 2 ms early and the next step, to 1.027, is 2 ms late.
    loop->advance(1.025 - 0.351 - 0.002);
    EXPECT_EQ(sentence->look(15).opacity, 0) << "the 16th word starts at 1.025 s";
    loop->advance(0.004);
    EXPECT_GT(sentence->look(15).opacity, 0);
    EXPECT_EQ(view->actionsShare(), 0);
    // Brings the clock to 1.16, past the group's start at 1.15.
    loop->advance(1.15 - 1.027 + 0.01);
    EXPECT_GT(view->actionsShare(), 0);
    loop->advance(3);
    EXPECT_DOUBLE_EQ(illustration->gridOpacity(), 1);
    EXPECT_DOUBLE_EQ(sentence->look(15).opacity, 1);
    EXPECT_DOUBLE_EQ(sentence->look(15).blur, 0);
    EXPECT_NEAR(view->actionsShare(), 1, 1e-3);
}

TEST_F(EmptyBoardTest, WaitsForTheRevealAndHidesWhileTheIntroReplays) {
    // Set before the window opens, so the view is made while the intro still covers it.
    intro->revealed.set(false);
    openWelcomeWindow();
    EmptyBoardView* view = emptyBoard();
    // Longer than the delay of any part, so it is the reveal that holds the view back and not the
    // time.
    loop->advance(2);
    EXPECT_FALSE(view->shown());
    EXPECT_EQ(view->illustration()->gridOpacity(), 0);
    intro->revealed.set(true);
    // The state changes with the signal itself, with no step of the loop between; only the fading
    // needs time.
    EXPECT_TRUE(view->shown());
    loop->advance(3);
    intro->revealed.set(false);
    EXPECT_FALSE(view->shown());
    // Hiding has no delays.
    loop->advance(0.01);
    // These two start last on the way in, at 1.025 and 1.15. Already fading after 10 ms, they show
    // that the delays are not used on the way out.
    EXPECT_LT(view->sentence()->look(15).opacity, 1);
    EXPECT_LT(view->actionsShare(), 1);
}

TEST_F(EmptyBoardTest, ReduceMotionFadesAllWordsTogetherWithoutBlur) {
    // Set before the window opens, so the sentence has it from its first look.
    workspace->reduceMotionOn = true;
    openWelcomeWindow();
    BlurRevealText* sentence = emptyBoard()->sentence();
    // Holds before any word has started, where with motion the blur would be 8 and the drop 6.
    EXPECT_EQ(sentence->look(3).blur, 0);
    EXPECT_EQ(sentence->look(3).drop, 0);
    // Past 0.35, when the words begin, but before 0.395, when a second word would start if they
    // were staggered. Equal opacity for the first and the last word therefore means one common
    // fade.
    loop->advance(0.36);
    EXPECT_GT(sentence->look(0).opacity, 0);
    EXPECT_DOUBLE_EQ(sentence->look(15).opacity, sentence->look(0).opacity);
    EXPECT_EQ(sentence->accessibleName(), QString::fromUtf8(WelcomeTexts::kEmptyBoardSentence));
}

TEST_F(EmptyBoardTest, PresenceFollowsCardsAndFolders) {
    openWelcomeWindow();
    EXPECT_TRUE(emptyBoard()->isVisible());
    // The actions are asked separately from the view, because both have to come and go together.
    EXPECT_TRUE(emptyBoard()->actions()->isVisible());
    addEmptyFolder();
    processEvents();
    EXPECT_FALSE(emptyBoard()->isVisible()) << "a folder, even an empty one";
    EXPECT_FALSE(emptyBoard()->actions()->isVisible());

    // A board with cards and no folders shows none either.
    addBoard("Notes", 5);
    // Opens the board just added, the last in the list. It starts without folders, so the note is
    // the only thing that can hide the view.
    app().open(app().boards.get().back().id);
    processEvents();
    addNote(app());
    processEvents();
    EXPECT_FALSE(emptyBoard()->isVisible());
}

TEST_F(EmptyBoardTest, OnlyTheButtonTakesClicks) {
    openWelcomeWindow();
    // Lets the entrance finish first, so the parts are in place and fully drawn when the points
    // are taken.
    loop->advance(3);
    EmptyBoardView* view = emptyBoard();
    QWidget* board = &boardView();
    // childAt() takes points in the board's coordinates, so each part's rectangle is mapped there
    // before its centre is used.
    const QPoint onSentence = rectIn(view->sentence(), board).center();
    // The canvas is found through the sentence, so presses there, such as one that starts a drag,
    // reach it as if nothing were drawn above.
    EXPECT_EQ(board->childAt(onSentence), boardView().canvas());
    const QPoint onIllustration = rectIn(view->illustration(), board).center();
    EXPECT_EQ(board->childAt(onIllustration), boardView().canvas());
    const QPoint onButton = rectIn(view->addButton(), board).center();
    EXPECT_EQ(board->childAt(onButton), view->addButton());
    // The capsule's corners are not the button's.
    PillButton* add = view->addButton();
    dialogs->chosenFolders.clear();
    // QTest sends this click straight to the button, past any hit testing by its parents. The
    // button itself has to turn down the point 1,1, which is in its box but outside its rounded
    // shape.
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(dialogs->choosers.empty());
}

TEST_F(EmptyBoardTest, TheButtonAddsARealFolder) {
    openWelcomeWindow();
    loop->advance(3);
    // A folder with files on disk, since adding it makes the board read it.
    const std::filesystem::path folder = writeBoardFiles("Pictures");
    dialogs->chosenFolders = {folder.string()};
    QTest::mouseClick(emptyBoard()->addButton(), Qt::LeftButton);
    // Has to hold before the first request is read below.
    ASSERT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_EQ(dialogs->choosers[0].prompt, "Add to Board");
    settle();
    processEvents();
    ASSERT_EQ(board().record.get().sources.size(), 1u);
    EXPECT_FALSE(board().isEmpty.get());
    EXPECT_FALSE(boardView().emptyBoard()->isVisible());
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::addFolder)) << "the guide card noticed";
}

TEST_F(EmptyBoardTest, CancelledChooserChangesNothing) {
    openWelcomeWindow();
    // With no folders to answer with, the chooser behaves as if it had been cancelled: it is still
    // asked for once, and the board gets no source.
    dialogs->chosenFolders.clear();
    QTest::mouseClick(emptyBoard()->addButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_TRUE(board().record.get().sources.empty());
}

// The view and a menu can both claim the same key. Qt treats a shortcut held twice in a window as
// ambiguous and triggers neither action, so the view has to do without its own when a menu has it.
TEST_F(EmptyBoardTest, OneChooserPerShortcutWithAndWithoutTheMenu) {
    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "menu holds the key" : "no menu");
        // The fixture is shared by both passes, so requests from the first would be counted in the
        // second.
        dialogs->choosers.clear();
        pieces = {};
        openWelcomeWindow();
        int menuTriggers = 0;
        if (withMenu) {
            // The menu's command is in the window before the board view's parts.
            window.reset();
            // Widgets put aside with deleteLater() go now, before the window that takes their
            // place is built.
            deliverDeletes();
            MainViewServices services;
            services.canvas = CanvasServices{loop, workers, thumbnails, videoFrames, nullptr};
            services.settings = settings;
            services.defaults = defaults;
            services.pieces = pieces;
            window = std::make_unique<MainView>(app(), std::move(services));
            auto* menuAction = new QAction("Add Folder to Board…", window.get());
            menuAction->setShortcut(QKeySequence("Ctrl+Shift+O"));
            window->addAction(menuAction);
            QObject::connect(menuAction, &QAction::triggered, [&] {
                ++menuTriggers;
                app().chooseFolders(std::nullopt, "Add to Board");
            });
            window->show();
            // Shortcuts work only in the active window, and showing one does not always make it
            // active in a test.
            QApplication::setActiveWindow(window.get());
            processEvents();
        }
        EmptyBoardView* view = emptyBoard();
        ASSERT_TRUE(view);
        // Exactly one of the two holds the key in each pass.
        EXPECT_EQ(view->shortcut() != nullptr, !withMenu);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        // One chooser either way; the count of menu triggers tells which of the two asked for it.
        EXPECT_EQ(dialogs->choosers.size(), 1u);
        EXPECT_EQ(menuTriggers, withMenu ? 1 : 0);
    }
}

}  // namespace
}  // namespace tesselwick::testing
