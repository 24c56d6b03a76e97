/*
 * Takes AppModel through the life of its boards: first launch, opening, creating, deleting,
 * renaming, and a database that cannot be opened. Boards are mostly seeded straight into the
 * SQLite file before the model is made, because the model loads its list when it starts. Results
 * are then compared in the model's own list, in a second store on the same file and in the
 * remembered last board. Clock and workers move only when a test tells them to, so a save or a
 * folder scan can be left pending while a board is switched or deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppModelFixture.h"
#include "Model/AppModelTexts.h"

namespace tesselwick {
namespace {

using testing::AppModelFixture;
using Names = std::vector<std::string>;

// Adds nothing of its own; AppModelFixture does not depend on the test framework, so a test can
// also create further ones as local variables.
class AppModelTest : public ::testing::Test, public AppModelFixture {};

// Nothing is seeded here, so the model finds an empty store and has to supply the first board
// itself.
TEST_F(AppModelTest, AFirstLaunchMakesMyFilesAndRemembersIt) {
    auto model = makeModel();
    ASSERT_TRUE(model->store());
    EXPECT_EQ(model->storeError(), std::nullopt);
    EXPECT_EQ(names(model->boards.get()), Names{"My Files 0"});
    EXPECT_EQ(storedNames(), Names{"My Files 0"});
    ASSERT_TRUE(model->current.get());
    const BoardRecord& record = model->current.get()->record.get();
    EXPECT_EQ(record.name, "My Files");
    // The creation time comes from the loop's virtual clock, which has not moved yet, so it can be
    // compared exactly.
    EXPECT_EQ(record.created, kStart);
    EXPECT_EQ(record.camera.zoom, 1);
    EXPECT_EQ(record.camera.origin, (Point{0, 0}));
    EXPECT_TRUE(record.sources.empty());
    EXPECT_EQ(record.newFiles, NewFileHandling::inbox);
    EXPECT_EQ(storedLastBoard(), record.id.text());
    EXPECT_EQ(model->showQuickSwitcher.get(), false);
}

TEST_F(AppModelTest, StartingOpensTheLastBoardElseTheFirst) {
    BoardRecord first = seedBoard("First", 0);
    BoardRecord second = seedBoard("Second", 1);
    std::string lower = second.id.text();
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        std::optional<Defaults::Value> lastBoard;
        std::string opened;
    };
    // A missing value, text that is no id, an id without a board and a value of the wrong type all
    // fall back to the first board. The id in lower case must still find the second.
    const Case cases[] = {
        {std::nullopt, "First"},
        {std::string("not an id"), "First"},
        {UUID::random().text(), "First"},  // a deleted board
        {std::int64_t{1}, "First"},
        {second.id.text(), "Second"},
        {lower, "Second"},
    };
    for (const Case& c : cases) {
        // The cases share one defaults file and each model writes its opened board there, so the
        // previous case's value has to be replaced or removed.
        if (c.lastBoard) {
            defaults->set("lastBoard", *c.lastBoard);
        } else {
            defaults->remove("lastBoard");
        }
        auto model = makeModel();
        EXPECT_EQ(openName(*model), c.opened) << ::testing::PrintToString(c.lastBoard);
        // Starting also puts the stored value right: after a fallback it names the first board,
        // and after the lower-case id it holds the id in its usual form.
        EXPECT_EQ(storedLastBoard(), (c.opened == "First" ? first : second).id.text());
        EXPECT_EQ(names(model->boards.get()), (Names{"First 0", "Second 1"}));
    }
}

TEST_F(AppModelTest, OpeningSwitchesAfterClosingAndSavingTheOldBoard) {
    BoardRecord first = seedBoard("First", 0);
    BoardRecord second = seedBoard("Second", 1);
    auto model = makeModel();
    // Held weakly so that the test does not keep the controller alive; expired() can then show
    // that the model let go of it.
    std::weak_ptr<BoardController> old = model->current.get();
    // Leaves a save pending, so closing the board has something to write.
    old.lock()->perform("Add Note", [](Transaction& change) {
        CanvasItem note;
        note.id = UUID::random();
        note.kind = ItemKind::note;
        note.frame = Rect{0, 0, 200, 100};
        change.set(note);
    });

    // Opening the open board closes and saves nothing.
    defaults->set("lastBoard", std::string("kept"));
    model->open(first.id);
    EXPECT_EQ(old.lock(), model->current.get());
    // The pending note is still not in the file, so asking for the open board did not trigger its
    // save.
    EXPECT_TRUE(openStore()->items(first.id).empty());
    EXPECT_TRUE(openStore()->snapshots(first.id).empty());
    EXPECT_EQ(storedLastBoard(), "kept");

    // An unknown id leaves the open board open.
    model->open(UUID::random());
    EXPECT_EQ(openName(*model), "First");

    model->open(second.id);
    EXPECT_EQ(openName(*model), "Second");
    EXPECT_TRUE(old.expired());
    // Written at once, without waiting for the save delay.
    EXPECT_EQ(openStore()->items(first.id).size(), 1u);
    // Closing stores one snapshot besides the items. The assertion guards the index on the next
    // line.
    ASSERT_EQ(openStore()->snapshots(first.id).size(), 1u);
    EXPECT_EQ(openStore()->snapshots(first.id)[0].label, "Your arrangement");
    EXPECT_EQ(storedLastBoard(), second.id.text());
}

TEST_F(AppModelTest, ANewBoardGoesAfterTheLastAndOpens) {
    // The gaps and the mixed order tell the rules apart: the highest index plus one is 5 + 1 = 6,
    // while the number of boards or the last one seeded plus one would both give 3.
    seedBoard("A", 0);
    seedBoard("B", 5);
    seedBoard("C", 2);
    auto model = makeModel();
    // Moves the clock away from the start, so the new board's creation time is seen to be taken
    // when it is created.
    loop->advance(60);
    auto id = model->createBoard("  Plans  ", {});
    ASSERT_TRUE(id);
    // The name keeps its spaces. The two after "Plans" and the one that names() adds before the
    // index make three in a row.
    EXPECT_EQ(names(model->boards.get()), (Names{"A 0", "C 2", "B 5", "  Plans   6"}));
    EXPECT_EQ(storedNames(), names(model->boards.get()));
    EXPECT_EQ(model->current.get()->record.get().id, *id);
    EXPECT_EQ(model->current.get()->record.get().created, Date{kStart.secondsSinceReferenceDate + 60});
    EXPECT_EQ(storedLastBoard(), id->text());
    EXPECT_TRUE(model->current.get()->record.get().sources.empty());
}

TEST_F(AppModelTest, ANewBoardWithFoldersAddsThemAsTheSettingSays) {
    testing::TemporaryFolder files;
    const std::string docs = files.file("Docs"), pictures = files.file("Pictures");
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(pictures);
    auto model = makeModel();
    for (bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        // Changed between two creations on the same model, so the setting must be read for each
        // new board and not remembered.
        settings->includeSubfoldersByDefault.set(subfolders);
        auto id = model->createBoard("Work", {docs, pictures});
        ASSERT_TRUE(id);
        // Stored by the new board's own save.
        std::vector<BoardRecord> stored = openStore()->boards();
        // Both rounds create a board called "Work", so only the id identifies the right one.
        auto record = std::find_if(stored.begin(), stored.end(), [&](const BoardRecord& r) { return r.id == *id; });
        ASSERT_NE(record, stored.end());
        EXPECT_EQ(record->sources, model->current.get()->record.get().sources);
        ASSERT_EQ(record->sources.size(), 2u);
        EXPECT_EQ(record->sources[0].path, docs);
        EXPECT_EQ(record->sources[1].path, pictures);
        EXPECT_EQ(record->sources[0].includeSubfolders, subfolders);
        EXPECT_EQ(record->sources[1].includeSubfolders, subfolders);
    }
}

TEST_F(AppModelTest, DeletingAsksThenOpensAnotherBoard) {
    struct Case {
        std::string name;
        Names boards;           // seeded, sortIndex in order; the first opens
        std::string deleted;    // a board's name, or "unknown"
        bool confirms;
        Names after;
        std::string opened;
        bool asked;
    };
    // Remaining boards keep their indexes: deleting A from A 0, B 1, C 2 leaves B 1 and C 2, and B
    // opens as the first. Deleting the only board leads to a new "My Files", as on a first launch.
    const Case cases[] = {
        {"the open board", {"A", "B", "C"}, "A", true, {"B 1", "C 2"}, "B", true},
        {"another board", {"A", "B", "C"}, "C", true, {"A 0", "B 1"}, "A", true},
        {"the only board", {"A"}, "A", true, {"My Files 0"}, "My Files", true},
        {"cancelled", {"A", "B"}, "A", false, {"A 0", "B 1"}, "A", true},
        {"unknown", {"A", "B"}, "unknown", true, {"A 0", "B 1"}, "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own data and config folders, so boards and the remembered board do
        // not carry over from the case before.
        AppModelFixture fresh;
        std::map<std::string, UUID> ids;
        for (std::size_t i = 0; i < c.boards.size(); ++i) {
            ids[c.boards[i]] = fresh.seedBoard(c.boards[i], static_cast<std::int64_t>(i)).id;
        }
        auto model = fresh.makeModel();
        std::weak_ptr<BoardController> before = model->current.get();
        fresh.dialogs->confirms = c.confirms;
        // The unknown case uses a random id, which matches no stored board and must end without a
        // question.
        model->deleteBoard(c.deleted == "unknown" ? UUID::random() : ids.at(c.deleted));

        EXPECT_EQ(names(model->boards.get()), c.after);
        EXPECT_EQ(fresh.storedNames(), c.after);
        EXPECT_EQ(openName(*model), c.opened);
        // Only deleting the open board replaces its controller.
        EXPECT_EQ(before.expired(), c.deleted == "A" && c.confirms);
        // Checked fatally, because the first confirmation is read just below when one is expected.
        ASSERT_EQ(fresh.dialogs->confirmations.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(fresh.dialogs->confirmations[0],
                      (Dialogs::Confirmation{"Delete the board “" + c.deleted + "”?",
                                             "Its layout, regions, and notes will be deleted. Your files are not "
                                             "touched.",
                                             "Delete Board", "Cancel", Dialogs::Style::warning}));
        }
    }
}

TEST_F(AppModelTest, ADeletedBoardDoesNotComeBack) {
    testing::TemporaryFolder files;
    std::ofstream(files.file("report.txt")) << "text";
    BoardRecord doomed = seedBoard("Doomed", 0);
    // The source folder gives the board a scan to run; the record is saved again under the same id
    // before the model reads it.
    doomed.sources.push_back(SourceFolder{UUID::random(), files.path().string(), std::nullopt, false});
    openStore()->save(doomed);
    seedBoard("Other", 1);
    auto model = makeModel();
    // Held by work still in flight, as a task applying a result would hold it.
    std::shared_ptr<BoardController> lingering = model->current.get();
    auto addNote = [](Transaction& change) {
        CanvasItem note;
        note.id = UUID::random();
        note.kind = ItemKind::note;
        note.frame = Rect{0, 0, 200, 100};
        change.set(note);
    };
    lingering->perform("Add Note", addNote);  // its save is pending, and the folder's scan is still to come

    model->deleteBoard(doomed.id);
    // More than zero proves that work was still queued when the board was deleted. Without it the
    // test would pass without trying a late result.
    EXPECT_GT(workers->runAll(), 0u);
    lingering->perform("Add Note", addNote);  // a late change all the same
    // Lets time pass so that a save delay started by the late change could run out. The two calls
    // below then try writing directly, once for the items and once for a snapshot.
    loop->advance(5);
    lingering->flushSave();
    lingering->checkpoint("Late", "You");

    EXPECT_EQ(storedNames(), Names{"Other 1"});
    // Items and snapshots are looked up by the old id, since leftovers would not show in the list
    // of boards.
    EXPECT_TRUE(openStore()->items(doomed.id).empty());
    EXPECT_TRUE(openStore()->snapshots(doomed.id).empty());
    EXPECT_EQ(openName(*model), "Other");
}

TEST_F(AppModelTest, RenamingTheOpenBoardTrimsAnotherIsStoredAsGiven) {
    BoardRecord open = seedBoard("Open", 0);
    BoardRecord other = seedBoard("Other", 1);
    auto model = makeModel();
    struct Case {
        UUID id;
        std::string name;
        Names after;
    };
    // The cases build on each other, so each list includes the earlier renames. The open board's
    // name is trimmed, and one of nothing but white space is ignored, leaving "Desk". The other
    // board takes its name literally: two spaces, then the space and index from names(), give "
    // 1".
    const Case cases[] = {
        {open.id, "  Desk \n", {"Desk 0", "Other 1"}},
        {open.id, " \t\n", {"Desk 0", "Other 1"}},
        {other.id, "  ", {"Desk 0", "   1"}},
        {other.id, " Later ", {"Desk 0", " Later  1"}},
    };
    for (const Case& c : cases) {
        model->rename(c.id, c.name);
        EXPECT_EQ(names(model->boards.get()), c.after) << c.name;
        EXPECT_EQ(storedNames(), c.after) << c.name;
    }
    // An unknown id changes nothing but still reloads what another writer stored.
    seedBoard("Elsewhere", 2);
    model->rename(UUID::random(), "X");
    EXPECT_EQ(names(model->boards.get()), (Names{"Desk 0", " Later  1", "Elsewhere 2"}));
}

TEST_F(AppModelTest, ADatabaseThatCannotOpenLeavesTheModelEmpty) {
    // An ordinary file takes the place of the data folder, so the folder for the database cannot
    // be made.
    std::ofstream(data.file("Tesselwick")) << "not a folder";
    std::string expected;
    // The expected text comes from the same failing call, because its wording depends on the
    // system.
    try {
        BoardStore::defaultPath();
    } catch (const std::exception& error) {
        expected = error.what();
    }
    // Makes sure the call really failed; otherwise the comparisons below would prove nothing.
    ASSERT_FALSE(expected.empty());

    // The constructor must not throw here. It keeps the message for storeError() and leaves
    // store() null, and the calls that follow have to do nothing without a store.
    auto model = makeModel();
    EXPECT_EQ(model->store(), nullptr);
    EXPECT_EQ(model->storeError(), expected);
    EXPECT_EQ(model->current.get(), nullptr);
    EXPECT_EQ(model->createBoard("New", {"/tmp"}), std::nullopt);
    model->open(UUID::random());
    model->rename(UUID::random(), "X");
    model->deleteBoard(UUID::random());
    model->reloadBoards();
    EXPECT_TRUE(model->boards.get().empty());
    EXPECT_EQ(model->current.get(), nullptr);
    EXPECT_TRUE(dialogs->confirmations.empty());
    EXPECT_EQ(storedLastBoard(), std::nullopt);
}

TEST_F(AppModelTest, TheFolderChooserAsksForFolders) {
    auto model = makeModel();
    // No folders are chosen yet, so this stands for a cancelled chooser and gives an empty list.
    EXPECT_TRUE(model->chooseFolders(std::nullopt, "Add to Board").empty());
    dialogs->chosenFolders = {"/home/u/B", "/home/u/A"};
    // The folders come back in the order chosen, B before A, not sorted.
    EXPECT_EQ(model->chooseFolders("/home/u", "Choose"), (Names{"/home/u/B", "/home/u/A"}));
    const std::string message =
        "Choose folders to show on the board. Tesselwick only reads them; files stay where they are.";
    // The cancelled request is recorded too; without a starting folder the dialog receives none,
    // not a default.
    EXPECT_EQ(dialogs->choosers, (std::vector<Dialogs::FolderChooser>{{std::nullopt, "Add to Board", message},
                                                                       {"/home/u", "Choose", message}}));
}

}  // namespace
}  // namespace tesselwick
