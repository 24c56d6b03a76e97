/*
 * Covers how files become cards on a board, how they are opened or revealed, and how they go to
 * the Trash. Files made in a test tree are handed to addFiles by path, and their cards are then
 * looked up by path in the document. The canvas, workspace, dialogs and bookmark backend log what
 * they are asked to do, and some can be told to refuse, so outcomes are read from those logs as
 * well. The Trash tests build on the same fixture but begin with two undoable edits, to show what
 * trashing does to the history.
 */
#include <gtest/gtest.h>

#include "Model/BoardControllerTexts.h"
#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::ScriptedBookmarkBackend;
using testing::SourcesFixture;
using Lines = std::vector<std::string>;

class BoardControllerFiles : public ::testing::Test, protected SourcesFixture {
protected:
    // Real files "drop/<name>" for each name.
    std::vector<std::string> dropFiles(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(tree.file("drop/" + name));
        return paths;
    }
    // The path must already have a card: at() throws otherwise, which fails the test.
    UUID cardOf(const BoardController& controller, const std::string& path) const {
        return controller.document().itemByPath().at(path);
    }
    // Returns a reference, not a copy, so a value needed after the next edit has to be copied
    // first, as oldFrame is below.
    const CanvasItem& item(const BoardController& controller, const std::string& path) const {
        return *controller.document().find(cardOf(controller, path));
    }
    std::size_t fileCards(const BoardController& controller) const {
        std::size_t count = 0;
        // The comparison counts as 1 or 0, so only file cards add to the sum.
        for (const auto& [itemID, each] : controller.document().items()) count += each.kind == ItemKind::file;
        return count;
    }
};

// --- Adding files ---

TEST_F(BoardControllerFiles, FiveNewFilesArePackedInThreeColumnsFromTheDropPointAboveEverything) {
    CanvasItem high = note(1, {{2000, 2000}, {200, 180}});
    // The highest card on the board has z 7, so the new ones must take 8, 9, 10, 11 and 12.
    high.z = 7;
    seed({high});
    auto controller = openBoard();
    std::vector<std::string> paths = dropFiles({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    controller->addFiles(paths, {100, 100});

    // Cards are 200 wide and 214 high with gaps of 20. The columns therefore start at 100, 320 and
    // 540, and the second row at 100 + 214 + 20 = 334.
    std::vector<Point> expected{{100, 100}, {320, 100}, {540, 100}, {100, 334}, {320, 334}};
    IDSet added;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const CanvasItem& card = item(*controller, paths[i]);
        EXPECT_EQ(card.frame, Rect(expected[i], {200, 214})) << paths[i];
        EXPECT_EQ(card.z, 8.0 + static_cast<double>(i));
        // A file added by hand belongs to no source folder, so its card keeps a bookmark of its
        // own.
        EXPECT_EQ(card.sourceID, std::nullopt);
        EXPECT_EQ(card.bookmark, ScriptedBookmarkBackend::bookmark(paths[i]));
        EXPECT_EQ(card.fileID, controller->infoByPath().at(paths[i])->fileID);
        EXPECT_NE(card.fileID, std::nullopt);
        added.insert(card.id);
    }
    EXPECT_EQ(controller->selection(), added);
    EXPECT_EQ(controller->document().undoName(), "Add Files");
    EXPECT_EQ(canvas->calls.back(), "refreshFileInfo");
    EXPECT_NE(std::find(bookmarks->calls.begin(), bookmarks->calls.end(), "start " + paths[0]), bookmarks->calls.end());
}

TEST_F(BoardControllerFiles, APathNamedTwiceMakesOneCardAndUnreadableFilesAreDroppedSilently) {
    auto controller = openBoard();
    std::string path = dropFiles({"a.png"})[0];
    reader->pixelSizes[path] = {1000, 500};  // read by its full path
    // The second path leads back to the first file once ".." is resolved, and the third file was
    // never made, so three paths leave one card.
    controller->addFiles({path, tree.path("drop/../drop/a.png"), tree.path("drop/missing.txt")}, {0, 0});
    EXPECT_EQ(fileCards(*controller), 1u);
    EXPECT_EQ(item(*controller, path).frame, Rect(0, 0, 200, 112)) << "one column, the image's own height";
    EXPECT_EQ(controller->document().undoName(), "Add Files") << "named after the paths given";
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_FALSE(controller->infoByPath().contains(tree.path("drop/missing.txt")));
}

TEST_F(BoardControllerFiles, FilesAlreadyOnTheBoardAreSelectedAndFocusedOnlyWhenNothingIsAdded) {
    auto controller = openBoard();
    std::vector<std::string> paths = dropFiles({"old.txt", "new.txt"});
    controller->addFiles({paths[0]}, {0, 0});
    EXPECT_EQ(controller->document().undoName(), "Add File");
    UUID old = cardOf(*controller, paths[0]);
    Rect oldFrame = item(*controller, paths[0]).frame;
    canvas->calls.clear();

    // Nothing here is new, so the drop point is ignored: the old card is selected and focused
    // where it stands.
    controller->addFiles({paths[0]}, {500, 500});
    EXPECT_EQ(controller->selection(), IDSet{old});
    EXPECT_EQ(item(*controller, paths[0]).frame, oldFrame);
    EXPECT_EQ(canvas->calls.back(), "focus");
    EXPECT_EQ(canvas->ids.back(), old);
    // Had the repeated drop recorded an edit, this undo would only take that one back and the
    // first add could still be undone.
    controller->undo();
    EXPECT_FALSE(controller->document().canUndo()) << "no edit recorded";
    // Brings the first card back, so that the next drop mixes a known file with a new one.
    controller->redo();

    canvas->calls.clear();
    controller->addFiles(paths, {500, 500});
    EXPECT_EQ(controller->selection(), (IDSet{old, cardOf(*controller, paths[1])}));
    EXPECT_EQ(std::count(canvas->calls.begin(), canvas->calls.end(), "focus"), 0);
    // The known file takes up no place in the layout. If it did, new.txt would land one column
    // further right, at 500 + 220 = 720.
    EXPECT_EQ(item(*controller, paths[1]).frame.origin, (Point{500, 500}));
}

TEST_F(BoardControllerFiles, ADroppedCardJoinsAnExpandedGroupUnderItButNotACollapsedOne) {
    CanvasItem closed = region(2, {{2000, 0}, {320, 360}});
    closed.isCollapsed = true;
    seed({region(1, {{0, 0}, {800, 800}}), closed});
    auto controller = openBoard();
    std::vector<std::string> paths = dropFiles({"in.txt", "out.txt"});
    controller->addFiles({paths[0]}, {100, 100});
    // This point lies within the closed group's frame, which spans 2000 to 2320, so only the
    // collapsed state keeps the card out.
    controller->addFiles({paths[1]}, {2050, 50});
    EXPECT_EQ(item(*controller, paths[0]).parentID, id(1));
    EXPECT_EQ(item(*controller, paths[1]).parentID, std::nullopt);
}

TEST_F(BoardControllerFiles, AnEmptyDropChangesNothing) {
    seed({note(1, {{0, 0}, {200, 180}})});
    auto controller = openBoard();
    controller->addFiles({}, {0, 0});
    EXPECT_EQ(controller->document().items().size(), 1u);
    EXPECT_TRUE(controller->selection().empty());
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(BoardControllerFiles, FileURLsAndOpenTakeOnlyFileCardsWithPaths) {
    CanvasItem pathless = file(3, {{0, 600}, {200, 214}});
    pathless.path.reset();
    seed({file(1, {{0, 0}, {200, 214}}), note(2, {{300, 0}, {200, 180}}), pathless});
    auto controller = openBoard();
    // Only card 1 gives a path: 2 is a note, 3 is a file card without a path, and 9 does not
    // exist.
    EXPECT_EQ(controller->fileURLs({id(1), id(2), id(3), id(9)}), Lines{"/files/1.txt"});
    controller->open({id(1), id(2)});
    EXPECT_EQ(workspace->calls, Lines{"open /files/1.txt"});
}

// Opening a file no application opens did nothing the user could see.
TEST_F(BoardControllerFiles, FilesNoAppOpensAreNamedInANoticeThatOffersToRevealThem) {
    seed({file(1, {{0, 0}, {200, 214}}), file(2, {{300, 0}, {200, 214}}), file(3, {{600, 0}, {200, 214}})});
    auto controller = openBoard();
    struct Case {
        const char* name;
        std::set<std::string> unhandled;
        IDSet opening;
        Lines tried;
        std::optional<std::string> notice;
        Lines offered;
    };
    const Case cases[] = {
        {"all open", {}, {id(1), id(2)}, {"open /files/1.txt", "open /files/2.txt"}, std::nullopt, {}},
        {"one has no app", {"/files/2.txt"}, {id(1), id(2)}, {"open /files/1.txt", "open /files/2.txt"},
         "No app is set to open “2.txt”.", {"/files/2.txt"}},
        {"two have no app", {"/files/1.txt", "/files/3.txt"}, {id(1), id(2), id(3)},
         {"open /files/1.txt", "open /files/2.txt", "open /files/3.txt"},
         "No app is set to open 2 of these files.", {"/files/1.txt", "/files/3.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->unhandled = c.unhandled;
        workspace->calls.clear();
        // All cases share one controller, so the notice and its files are cleared to keep one case
        // from passing on what another left.
        controller->notice.set(std::nullopt);
        controller->noticeFiles.set({});
        controller->open(c.opening);
        // Every file is tried, even after an earlier one has found no app.
        EXPECT_EQ(workspace->calls, c.tried);
        EXPECT_EQ(controller->notice.get(), c.notice);
        EXPECT_EQ(controller->noticeFiles.get(), c.offered);
        workspace->calls.clear();
        controller->revealNoticeFiles();
        if (c.offered.empty()) {
            EXPECT_TRUE(workspace->calls.empty());
        } else {
            std::string reveal = "reveal";
            // All offered files go into a single reveal call, logged as one line such as "reveal
            // /files/1.txt /files/3.txt".
            for (const std::string& path : c.offered) reveal += " " + path;
            EXPECT_EQ(workspace->calls, Lines{reveal});
        }
    }
    // The offer leaves with its notice.
    loop->advance(BoardController::kNoticeDuration);
    EXPECT_EQ(controller->notice.get(), std::nullopt);
    EXPECT_TRUE(controller->noticeFiles.get().empty());
}

// --- Moving to the trash ---

class BoardControllerTrash : public BoardControllerFiles {
protected:
    std::shared_ptr<BoardController> controller;
    std::vector<std::string> paths;

    // Loose cards for real files, added and then moved as a second edit.
    void openWithFiles(const std::vector<std::string>& names) {
        seed({note(1, {{-1000, 0}, {200, 180}})});
        controller = openBoard();
        paths = dropFiles(names);
        controller->addFiles(paths, {0, 0});
        IDSet all = controller->selection();
        // Leaves "Move" as the latest undo step. Tests below look for that name to prove that
        // moveToTrash recorded no edit of its own.
        controller->perform("Move", [&](Transaction& transaction) {
            controller->document().move(all, {10, 10}, transaction);
        });
        // The note joins the selection, so it holds one card that is not a file and that
        // moveToTrash has to pass over.
        all.insert(id(1));
        controller->setSelection(all);
    }
    // Has to be called while the cards still exist, because cardOf throws for a path that has lost
    // its card.
    IDSet cardsOf(const std::vector<std::string>& some) const {
        IDSet ids;
        for (const std::string& path : some) ids.insert(cardOf(*controller, path));
        return ids;
    }
};

TEST_F(BoardControllerTrash, TheQuestionNamesOneFileOrCountsSeveral) {
    struct Case {
        std::vector<std::string> names;
        std::string message;
    };
    // The first name has quotation marks of its own, which must appear unchanged inside those of
    // the question. In the second case the note is selected too, yet only the three files are
    // counted.
    for (const Case& c : {Case{{"Report “final”.pdf"}, "Move “Report “final”.pdf” to the Trash?"},
                          Case{{"a.txt", "b.txt", "c.txt"}, "Move 3 items to the Trash?"}}) {
        dialogs->confirmations.clear();
        // Declining ends each case at the question, so no file is moved.
        dialogs->confirms = false;
        openWithFiles(c.names);
        controller->moveToTrash(controller->selection());
        ASSERT_EQ(dialogs->confirmations.size(), 1u);
        const Dialogs::Confirmation& asked = dialogs->confirmations[0];
        EXPECT_EQ(asked.message, c.message);
        EXPECT_EQ(asked.informative,
                  "The files will be moved to the Trash in the file manager. You can put them back from the Trash.");
        EXPECT_EQ(asked.confirmButton, "Move to Trash");
        EXPECT_EQ(asked.cancelButton, "Cancel");
        EXPECT_EQ(asked.style, Dialogs::Style::warning);
    }
}

TEST_F(BoardControllerTrash, WithoutFileCardsNothingIsAsked) {
    openWithFiles({"a.txt"});
    controller->moveToTrash({id(1), id(99)});
    EXPECT_TRUE(dialogs->confirmations.empty());
}

TEST_F(BoardControllerTrash, CancellingChangesNothing) {
    openWithFiles({"a.txt", "b.txt"});
    IDSet selection = controller->selection();
    std::size_t items = controller->document().items().size();
    dialogs->confirms = false;
    controller->moveToTrash(selection);
    EXPECT_TRUE(workspace->calls.empty());
    EXPECT_EQ(controller->selection(), selection);
    EXPECT_EQ(controller->document().items().size(), items);
    EXPECT_EQ(controller->document().undoName(), "Move");
}

TEST_F(BoardControllerTrash, TrashedCardsGoForGoodWhileFailedOnesStayAndAreListed) {
    openWithFiles({"a.txt", "b.txt", "c.txt"});
    // Only b.txt is refused, so a single call has to deal with both outcomes.
    workspace->refuses.insert(paths[1]);
    // The IDs are taken before trashing, since afterwards there is no path left to find them by.
    IDSet trashed = cardsOf({paths[0], paths[2]});
    UUID failed = cardOf(*controller, paths[1]);
    controller->moveToTrash(controller->selection());

    for (const UUID& gone : trashed) EXPECT_EQ(controller->document().find(gone), nullptr);
    EXPECT_FALSE(controller->infoByPath().contains(paths[0]));
    EXPECT_TRUE(controller->infoByPath().contains(paths[1]));
    // The trashed cards leave the selection, while the refused card and the note remain selected.
    EXPECT_EQ(controller->selection(), (IDSet{failed, id(1)}));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].message, "Some items couldn’t be moved to the Trash");
    EXPECT_EQ(dialogs->alerts[0].informative, "b.txt");
    EXPECT_EQ(controller->document().undoName(), "Move") << "the removal itself is not undoable";

    // Undoing everything never brings a trashed card back.
    while (controller->document().canUndo()) controller->undo();
    // The move and the add have both been undone here. Either step could restore a card from its
    // recorded state, so the trashed IDs must be gone from the history as well.
    for (const UUID& gone : trashed) EXPECT_EQ(controller->document().find(gone), nullptr);
    EXPECT_EQ(controller->document().find(failed), nullptr) << "the failed card's own add was undone";
    while (controller->document().canRedo()) controller->redo();
    for (const UUID& gone : trashed) EXPECT_EQ(controller->document().find(gone), nullptr);
    // The refused card comes back through redo, which shows that only the trashed cards were taken
    // out of the history.
    EXPECT_NE(controller->document().find(failed), nullptr);
}

TEST_F(BoardControllerTrash, ElevenFailuresListTheFirstTen) {
    std::vector<std::string> names;
    for (int n = 0; n < 11; ++n) names.push_back("f" + std::to_string(n) + ".txt");
    openWithFiles(names);
    workspace->refuses.insert(paths.begin(), paths.end());
    controller->moveToTrash(controller->selection());
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const std::string& listed = dialogs->alerts[0].informative;
    // Ten names on lines of their own need nine line breaks.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 9);
    std::size_t named = 0;
    // No name is part of another, as "f1.txt" does not occur in "f10.txt", so every hit counts the
    // right file.
    for (const std::string& name : names) named += listed.find(name) != std::string::npos;
    EXPECT_EQ(named, 10u);
    // The card whose name is not listed stays on the board like the other ten.
    EXPECT_EQ(fileCards(*controller), 11u);
}

}  // namespace
}  // namespace tesselwick
