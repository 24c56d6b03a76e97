/*
 * Drives a board's folder sources through their life: adding, removing, moving and re-granting
 * folders, changing their settings, reacting to file events and closing the board. Scans do not
 * run by themselves here: a call such as addSources queues jobs on the workers, and runScans lets
 * them finish, so a test can look at the state in between. File changes are fed in by hand through
 * events, and time moves only when the test advances the loop. What the controller did is read
 * back from recorded traces, such as bookmark calls, canvas calls, store writes, watchers made and
 * status texts.
 */
#include <gtest/gtest.h>

#include "Model/BoardControllerTexts.h"
#include "Platform/IndexedContentSearch.h"
#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::ScriptedBookmarkBackend;
using testing::SourcesFixture;
using Paths = std::vector<std::string>;

class BoardControllerSources : public ::testing::Test, protected SourcesFixture {
protected:
    // Every text scanStatus was given, in order.
    std::vector<std::optional<std::string>> statuses;
    // Declared after statuses, so it is destroyed first, while the vector its callback appends to
    // still exists.
    std::optional<Observation> statusObservation;

    // Subscribes only once openBoard has returned, so texts set while the board opens are not in
    // statuses. The current value is not reported on subscribing either: a test below counts
    // exactly two entries for one whole scan, the reading text and its clearing.
    std::shared_ptr<BoardController> openWatched(bool withCanvas = true) {
        auto controller = openBoard(withCanvas);
        statusObservation = controller->scanStatus.observe([this](const auto& text) { statuses.push_back(text); });
        return controller;
    }
};

// A folder that is already a source is not scanned again, but the call still goes through the rest
// of its work: one save and one new watcher.
TEST_F(BoardControllerSources, AddingAFolderAlreadyOnTheBoardAddsNothingButStillSavesAndRestartsTheWatcher) {
    tree.file("Photos/a.jpg");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos")}, true);
    runScans();
    ASSERT_EQ(controller->record.get().sources.size(), 1u);
    // Adding the first folder already made a watcher, so the check further down compares against
    // this count instead of a fixed number.
    const std::size_t watchers = events.made.size();
    clearWrites();

    // Both spellings reduce to the path already stored, one through a step up and down again with
    // a trailing slash, the other through a dot step. The comparison must therefore use
    // standardized paths, or the board would get the same folder three times.
    controller->addSources({tree.path("Photos/../Photos/"), tree.path("./Photos")}, false);
    EXPECT_EQ(controller->record.get().sources.size(), 1u);
    EXPECT_EQ(workers->pending(), 0u) << "no scan for a folder already there";
    EXPECT_EQ(writes(), (Paths{"board"}));
    EXPECT_EQ(events.made.size(), watchers + 1);
    // A new watcher was made, yet only one is running, so the old one has been stopped and events
    // do not arrive twice.
    EXPECT_EQ(events.running(), 1u);
}

// Two folders in one call give two independent scans. Everything up to the clearing of the canvas
// calls is checked while both are still queued, so paths, bookmarks, access and watched roots are
// settled before any file is read.
TEST_F(BoardControllerSources, AddingTwoFoldersScansBothAndEachFitsTheViewWhenApplied) {
    tree.file("One/a.txt");
    tree.file("Two/b.txt");
    auto controller = openWatched();
    controller->addSources({tree.path("One"), tree.path("Two/")}, true);

    const auto& sources = controller->record.get().sources;
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1].path, tree.path("Two")) << "stored standardized";
    EXPECT_EQ(sources[0].bookmark, ScriptedBookmarkBackend::bookmark(tree.path("One")));
    EXPECT_EQ(controller->resolvedSourceURLs().at(sources[0].id), tree.path("One"));
    // Access is started once per folder, in the order they were added, and has begun before the
    // scans run.
    EXPECT_EQ(bookmarks->calls, (Paths{"start " + tree.path("One"), "start " + tree.path("Two")}));
    EXPECT_EQ(workers->pending(), 2u);
    EXPECT_EQ(events.made.back()->roots, (Paths{tree.path("One"), tree.path("Two")}));

    // Drops the calls made while opening and adding, so that the count below covers only the two
    // scans being applied.
    canvas->calls.clear();
    runScans();
    EXPECT_EQ(std::count(canvas->calls.begin(), canvas->calls.end(), "zoomToFit animated"), 2);
    EXPECT_EQ(cardPaths(*controller), (Paths{"One/a.txt", "Two/b.txt"}));
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);
    // A finished scan takes its entry out of the task table; after close, by contrast, the entry
    // stays.
    EXPECT_TRUE(controller->rescanTasks().empty());
}

// One batch of changed paths and the folder readings it should start.
struct ChangeCase {
    const char* name;
    Paths changed;  // relative to the tree
    // Only texts that begin with "Reading", in the order they were set; an empty list means no
    // rescan.
    std::vector<std::optional<std::string>> expected;
};

// Folders are matched by whole path components: "Photos 2/a.txt" begins with the letters of
// "Photos" but lies beside it, so it starts nothing. Three files in Photos start one reading, not
// three. A batch naming Docs first and Photos second still reads Photos first, because that is the
// order in which the folders were added.
TEST_F(BoardControllerSources, ChangedPathsRescanEachFolderTheyLieInOnceInBoardOrder) {
    tree.folder("Photos");
    tree.folder("Docs");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos"), tree.path("Docs")}, false);
    runScans();

    const std::optional<std::string> photos = BoardControllerTexts::readingFolder("Photos");
    const std::optional<std::string> docs = BoardControllerTexts::readingFolder("Docs");
    const std::vector<ChangeCase> cases{
        {"the folder itself", {"Photos"}, {photos}},
        {"a path deep below, whatever the subfolder setting", {"Photos/x/y/z.txt"}, {photos}},
        {"a sibling whose name starts alike", {"Photos 2/a.txt", "PhotosX"}, {}},
        {"several files of one folder", {"Photos/a", "Photos/b", "Photos/c"}, {photos}},
        {"two folders, in the board's order", {"Docs/a", "Photos/b"}, {photos, docs}},
    };
    for (const ChangeCase& c : cases) {
        loop->advance(5);  // a quiet spell: the watcher hands the batch over at once
        // Removes what the previous case left behind, since the same vector is filled through the
        // whole test.
        statuses.clear();
        Paths changed;
        for (const auto& path : c.changed) changed.push_back(tree.path(path));
        events.send(changed);
        std::vector<std::optional<std::string>> readings;
        for (const auto& status : statuses) {
            // The status is also set to empty when a scan ends, so entries without a text are
            // passed over before the prefix is looked at.
            if (status && status->starts_with("Reading")) readings.push_back(status);
        }
        EXPECT_EQ(readings, c.expected) << c.name;
        // Finishes this case's rescans, so that the next case starts with no scan outstanding.
        runScans();
    }
}

// The board names to the content index the files it is about to read and
// those its folder events report, so a search reads them without listing
// the folders: before the reading gets there, and after a change.
TEST_F(BoardControllerSources, TheReadingAndFolderEventsNameFilesToTheContentIndex) {
    // The index database gets a tree of its own, outside the folder that is scanned and searched.
    testing::FixtureTree cache;
    auto index = std::make_shared<ContentIndex>(cache.path("ContentIndex.sqlite"), nullptr);
    contentIndexer = std::make_shared<ContentIndexer>(std::make_shared<ContentReader>(index, nullptr));
    // Searches through the same indexer the test hands to the board, so a hit depends on what the
    // board has told it. The job queue is not touched, which lets the test search while the
    // board's own reading is still waiting.
    auto search = [&](const std::string& needle) {
        return IndexedContentSearch::search(needle, {tree.path("Docs")}, *contentIndexer, CancelFlag());
    };
    tree.file("Docs/note.txt", "an alpenglow evening");
    auto controller = openWatched();
    controller->addSources({tree.path("Docs")}, false);
    runScans();
    loop->advance(1);  // the search index is built and the reading for meaning starts
    // No runScans has followed the last advance, so the reading's jobs are still queued. The hit
    // can only come from the board having named the file beforehand.
    EXPECT_EQ(search("alpenglow"), Paths{tree.path("Docs/note.txt")}) << "before the reading got there";
    runScans();

    // The new text has 32 characters against 20 before, so the file differs in size even if both
    // writes get the same modification time.
    tree.file("Docs/note.txt", "a bluebottle morning, longer now");
    loop->advance(5);
    events.send({tree.path("Docs/note.txt")});
    // The event has been sent but its rescan has not been run, so the new text is found through
    // the event alone.
    EXPECT_EQ(search("bluebottle"), Paths{tree.path("Docs/note.txt")}) << "after a folder event, before a rescan";
}

// Text files reach the content index when the board has read everything,
// without a search: those of a reading a change cut short as well.
TEST_F(BoardControllerSources, TextFilesReadForMeaningReachTheContentIndexWhenTheReadingEnds) {
    testing::FixtureTree cache;
    auto index = std::make_shared<ContentIndex>(cache.path("ContentIndex.sqlite"), nullptr);
    contentIndexer = std::make_shared<ContentIndexer>(std::make_shared<ContentReader>(index, nullptr));
    Paths notes;
    // Enough files that one batch does not cover them all, which the assertion on indexingStatus
    // below confirms. With fewer, the reading could end before the change arrives, and nothing
    // would be cut short.
    for (int n = 0; n < 150; ++n) {
        notes.push_back(tree.path("Docs/note-" + std::to_string(n) + ".txt"));
        tree.file("Docs/note-" + std::to_string(n) + ".txt", "note number " + std::to_string(n));
    }
    auto controller = openWatched();
    controller->addSources({tree.path("Docs")}, false);
    runScans();
    loop->advance(1);  // the reading for meaning starts
    runScans();        // its first batch is read and applied
    ASSERT_TRUE(controller->indexingStatus.get()) << "the reading should still be under way";

    // A change in the middle of the reading: the file was already on the board, and its new text
    // is longer than the old one.
    tree.file("Docs/note-0.txt", "note number zero, changed");
    loop->advance(5);
    events.send({tree.path("Docs/note-0.txt")});
    loop->advance(5);
    // The change is taken in before the second batch is read: a new reading replaces the first.
    ASSERT_GE(workers->pending(), 1u);
    while (workers->pending() > 1) workers->runJob(1);
    // The loop above runs the job at index 1 until a single job is left, so the one at index 0 is
    // still waiting when the results of the others are delivered here.
    loop->runPending();
    loop->advance(1);
    // Each turn runs the queued jobs and then lets the loop start the next step. The limit of 20
    // turns makes a reading that never ends fail at the assertion below instead of hanging the
    // test.
    for (int turn = 0; turn < 20 && (workers->pending() > 0 || controller->indexingStatus.get()); ++turn) {
        runScans();
        loop->advance(1);
    }
    ASSERT_FALSE(controller->indexingStatus.get());
    // The status can clear in the last advance, after that turn's runScans, so jobs queued by that
    // step still need a round.
    runScans();
    // All 150 files are checked, so those read before the change interrupted the first reading
    // must not be lost when the second one replaces it.
    for (const std::string& note : notes) EXPECT_TRUE(index->entry(note).has_value()) << note;
}

// A set of neighbours for the folder "a", and whether removing "a" should stop its access.
struct RemovalCase {
    const char* name;
    Paths others;  // other source folders, relative to the tree
    bool accessEnds;
};

// Access to a folder may also serve a source nested with it, so it is ended only when no such
// neighbour is left. The decision goes by path: "ab" and "c" are never created on disk, yet "ab"
// keeps the access open because its path begins with that of "a", while "c" lets it end.
TEST_F(BoardControllerSources, RemovingAFolderEndsItsAccessOnlyWithoutANestedNeighbour) {
    const std::vector<RemovalCase> cases{
        {"another source lies inside it", {"a/b"}, false},
        {"another source contains it", {""}, false},
        {"a name that only starts alike counts as nested (plain text prefix)", {"ab"}, false},
        {"no neighbour", {"c"}, true},
    };
    for (const RemovalCase& c : cases) {
        // A fresh fixture for each case, so that bookmark calls and watcher counts from one case
        // do not leak into the next.
        SourcesFixture fixture;
        fixture.tree.folder("a/b");
        auto controller = fixture.openBoard();
        // "a" goes in first, so it is the source at index 0 that is removed below.
        Paths paths{fixture.tree.path("a")};
        for (const auto& other : c.others) paths.push_back(other.empty() ? fixture.tree.root() : fixture.tree.path(other));
        controller->addSources(paths, true);
        fixture.runScans();
        const UUID removed = SourcesFixture::sourceID(*controller, 0);
        const std::size_t watchers = fixture.events.made.size();

        controller->removeSource(removed);
        // Exactly one stop counts as ended; a second stop would fail the case as well.
        const bool stopped = std::count(fixture.bookmarks->calls.begin(), fixture.bookmarks->calls.end(),
                                        "stop " + fixture.tree.path("a")) == 1;
        EXPECT_EQ(stopped, c.accessEnds) << c.name;
        // The resolved path goes in all four cases, also where the access itself stays open for a
        // neighbour.
        EXPECT_FALSE(controller->resolvedSourceURLs().contains(removed)) << c.name;
        EXPECT_EQ(fixture.events.made.size(), watchers + 1) << c.name;
        EXPECT_EQ(controller->record.get().sources.size(), c.others.size()) << c.name;
    }
}

TEST_F(BoardControllerSources, RemovingAFolderDropsOnlyTheCachedEntriesItContainsAndItsCards) {
    const std::string loose = tree.file("Loose/notes.txt");
    tree.file("Photos/a.jpg");
    tree.file("Photos/deep/b.jpg");
    // A card placed by hand, outside any source folder, to show that removing Photos leaves it and
    // its cached attributes alone.
    CanvasItem looseCard = file(1, {{0, 0}, {200, 214}});
    looseCard.path = loose;
    seed({looseCard});
    auto controller = openWatched();
    EXPECT_TRUE(controller->infoByPath().contains(loose)) << "a loose card is read when the board opens";

    controller->addSources({tree.path("Photos")}, true);
    runScans();
    // The loose file, a.jpg and deep/b.jpg: the scan went into the subfolder, so the removal has
    // to drop entries at both levels.
    ASSERT_EQ(controller->infoByPath().size(), 3u);

    controller->removeSource(sourceID(*controller, 0));
    EXPECT_EQ(controller->infoByPath().size(), 1u);
    EXPECT_TRUE(controller->infoByPath().contains(loose));
    EXPECT_EQ(cardPaths(*controller), (Paths{"Loose/notes.txt"}));
    EXPECT_FALSE(controller->document().canUndo()) << "removing a folder is not undoable";
}

// The status line belongs to the folder whose scan set it. Removing that folder clears it, whether
// the scan has failed or is still waiting, and removing another folder does not.
TEST_F(BoardControllerSources, RemovingAFolderClearsTheStatusLineItsScanLeftUp) {
    tree.folder("Kept");
    auto controller = openWatched();
    controller->addSources({tree.path("Gone"), tree.path("Kept")}, true);
    // Only the first job is run, so the scan of "Kept" stays queued and cannot replace the message
    // about "Gone".
    workers->runJob(0);  // "Gone" does not exist
    loop->runPending();
    ASSERT_EQ(controller->scanStatus.get(), BoardControllerTexts::cantReadFolder("Gone"));

    controller->removeSource(sourceID(*controller, 1));  // another folder's removal leaves it
    EXPECT_EQ(controller->scanStatus.get(), BoardControllerTexts::cantReadFolder("Gone"));
    controller->removeSource(sourceID(*controller, 0));
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);

    controller->addSources({tree.path("Kept")}, true);
    ASSERT_EQ(controller->scanStatus.get(), BoardControllerTexts::readingFolder("Kept"));
    controller->removeSource(sourceID(*controller, 0));
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt) << "removed while it was read";
    // The scan queued for the removed folder runs only now. Its result finds no source to belong
    // to, so it must neither bring the status back nor add cards.
    runScans();
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);
    EXPECT_TRUE(controller->document().items().empty()) << "the result of a removed folder changes nothing";
}

// Setting a value that is already in force, or naming an unknown folder, has no effect at all. A
// real change of the subfolder setting saves once and rescans.
TEST_F(BoardControllerSources, SettingsThatDoNotChangeNeitherSaveNorRescan) {
    tree.file("Photos/a.jpg");
    tree.file("Photos/sub/b.jpg");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos")}, true);
    runScans();
    const UUID id = sourceID(*controller, 0);
    clearWrites();
    const std::size_t watchers = events.made.size();

    // Subfolders are already included and new files already go to the Inbox, so these two calls
    // repeat the current settings; the two after them use an id that no source has.
    controller->setIncludeSubfolders(id, true);
    controller->setNewFileHandling(NewFileHandling::inbox);
    controller->setIncludeSubfolders(UUID::random(), false);
    controller->rescan(UUID::random(), true);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(workers->pending(), 0u);
    EXPECT_TRUE(statuses.size() == 2) << "only the first scan's reading and clearing";

    // The same setting with a new value. The scan that follows replaces the card of sub/b.jpg with
    // one for the folder "sub".
    controller->setIncludeSubfolders(id, false);
    EXPECT_EQ(writes(), (Paths{"board"}));
    runScans();
    EXPECT_EQ(cardPaths(*controller), (Paths{"Photos/a.jpg", "Photos/sub"})) << "the subfolder shows as a card";
    // Unlike adding or removing a folder, this leaves the root path as it was, so the running
    // watcher is kept.
    EXPECT_EQ(events.made.size(), watchers) << "the watched paths stay the same";
}

// Switching to automatic sorting also requests a sort of what is already waiting, but an empty
// Inbox gives no request.
TEST_F(BoardControllerSources, AutomaticSortingAtOnceOnlyWhenTheInboxHoldsFiles) {
    tree.file("Photos/a.jpg");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos")}, true);
    runScans();
    clearWrites();

    controller->setNewFileHandling(NewFileHandling::autoSort);
    EXPECT_EQ(writes(), (Paths{"board"}));
    EXPECT_EQ(controller->automaticInboxSortRequests(), 0) << "empty Inbox: only saved";

    // Back to the Inbox setting, so that the file found by the next scan waits there and gives the
    // second switch something to sort.
    controller->setNewFileHandling(NewFileHandling::inbox);
    tree.file("Photos/new.jpg");
    controller->rescan(sourceID(*controller, 0), false);
    runScans();
    ASSERT_EQ(controller->document().inboxFiles().size(), 1u);
    controller->setNewFileHandling(NewFileHandling::autoSort);
    EXPECT_EQ(controller->automaticInboxSortRequests(), 1);
}

// When a bookmark leads to a new place, the controller stores the new path and a fresh bookmark
// while the board opens. The single queued scan shows that the save came first.
TEST_F(BoardControllerSources, AMovedFolderGetsItsPathUpdatedAndSavedBeforeTheFirstScan) {
    tree.file("Renamed/a.txt");
    SourceFolder source{UUID::random(), tree.path("Original"), ScriptedBookmarkBackend::bookmark(tree.path("Original")),
                        true};
    record.sources = {source};
    // The old bookmark now resolves to the new folder and counts as stale, so both the path and
    // the bookmark have to be replaced. This is set up before the board opens, because opening is
    // when it is resolved.
    bookmarks->movedTo[*source.bookmark] = tree.path("Renamed");
    bookmarks->stale.insert(*source.bookmark);
    seed({});

    auto controller = openWatched();
    EXPECT_EQ(openingWrites, (Paths{"board"}));
    // Read from the store and not from the controller, to show that the change was saved and not
    // just held in memory.
    BoardRecord stored = store->boards().at(0);
    ASSERT_EQ(stored.sources.size(), 1u);
    EXPECT_EQ(stored.sources[0].path, tree.path("Renamed"));
    EXPECT_EQ(stored.sources[0].bookmark, ScriptedBookmarkBackend::bookmark(tree.path("Renamed")))
        << "the refreshed bookmark is kept";
    EXPECT_EQ(workers->pending(), 1u);
    EXPECT_EQ(controller->scanStatus.get(), BoardControllerTexts::readingFolder("Renamed"));
    EXPECT_EQ(events.made.back()->roots, (Paths{tree.path("Renamed")}));
    runScans();
    EXPECT_EQ(cardPaths(*controller), (Paths{"Renamed/a.txt"}));
}

// Reconnecting keeps the source's id and replaces its path and bookmark. The folder stays marked
// as needing access until a scan has managed to read it.
TEST_F(BoardControllerSources, GrantingAccessReconnectsTheFolderAndCancellingChangesNothing) {
    tree.file("Moved/a.txt");
    auto controller = openWatched();
    // "Lost" does not exist on disk, so its scan fails and puts the id into needsAccess.
    controller->addSources({tree.path("Lost")}, true);
    runScans();
    const UUID id = sourceID(*controller, 0);
    ASSERT_TRUE(controller->needsAccess.get().contains(id));
    clearWrites();

    // No folder has been chosen in the scripted dialog yet, so this request is answered as
    // cancelled: the dialog is shown, but nothing is saved or scanned.
    controller->grantAccess(id);
    ASSERT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs->folderRequests[0].start, tree.path("Lost"));
    EXPECT_EQ(dialogs->folderRequests[0].message,
              "Choose \u201cLost\u201d to let Tesselwick read it again. Your layout is kept.");
    EXPECT_EQ(dialogs->folderRequests[0].prompt, "Grant Access");
    EXPECT_TRUE(writes().empty()) << "cancelled";
    EXPECT_EQ(workers->pending(), 0u);

    const std::size_t watchers = events.made.size();
    // The trailing slash shows which form goes where: the stored path is standardized, while the
    // bookmark is made from the folder as it was chosen.
    dialogs->chosenFolder = tree.path("Moved/");
    controller->grantAccess(id);
    const SourceFolder& source = controller->record.get().sources.at(0);
    EXPECT_EQ(source.path, tree.path("Moved"));
    EXPECT_EQ(source.bookmark, ScriptedBookmarkBackend::bookmark(tree.path("Moved/")));
    EXPECT_EQ(writes(), (Paths{"board"}));
    EXPECT_EQ(events.made.size(), watchers + 1);
    EXPECT_TRUE(controller->needsAccess.get().contains(id)) << "until the scan comes back readable";
    runScans();
    EXPECT_FALSE(controller->needsAccess.get().contains(id));
    EXPECT_EQ(cardPaths(*controller), (Paths{"Moved/a.txt"}));
}

TEST_F(BoardControllerSources, ClosingStopsTheWatcherAndDropsRunningScansButKeepsTheirEntries) {
    tree.file("Photos/a.jpg");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos")}, true);
    // Closed before runScans, so the scan is still queued. Closing sets its cancel flag but leaves
    // the entry in the table; when the job runs later it sees the flag, reads no file and adds no
    // card.
    controller->close();
    EXPECT_EQ(controller->watcher(), nullptr);
    EXPECT_EQ(events.running(), 0u);
    EXPECT_EQ(controller->rescanTasks().size(), 1u);
    EXPECT_TRUE(controller->rescanTasks().begin()->second.flag->isCancelled());
    runScans();
    EXPECT_TRUE(controller->document().items().empty());
    EXPECT_EQ(reader->reads.load(), 0) << "a cancelled scan reads nothing more";
}

TEST_F(BoardControllerSources, TheWatchLimitWarningGoesToTheSystemLog) {
    tree.folder("Photos");
    auto controller = openWatched();
    controller->addSources({tree.path("Photos")}, true);
    // Calls the watcher's warning callback directly, as reaching the real limit would depend on
    // the machine. The log line is the same text with "board: " in front.
    events.made.back()->warning("Tesselwick: the system's limit of folder watches is reached");
    EXPECT_EQ(log->lines, (Paths{"board: Tesselwick: the system's limit of folder watches is reached"}));
}

// The watcher object exists even without folders, so it can be asked whether it is watching, but
// no event stream is made for an empty list of roots.
TEST_F(BoardControllerSources, ABoardWithoutFoldersGetsAWatcherThatNeverCalls) {
    auto controller = openWatched();
    ASSERT_NE(controller->watcher(), nullptr);
    EXPECT_FALSE(controller->watcher()->isWatching());
    EXPECT_TRUE(events.made.empty());
}

}  // namespace
}  // namespace tesselwick
