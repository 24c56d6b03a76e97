/*
 * Checks how a board controller turns folder scans into cards, using folders on disk, a scripted
 * file reader and queued jobs that the tests run by hand. Control follows one path: folders are
 * added or rescanned, which queues work; running the job reads the files; running the loop
 * delivers the result to the controller's document. The early tests pin single behaviours such as
 * unreadable folders, superseded scans, the file limit, card sizes and Inbox sorting. The last two
 * replay seeded random changes and compare the controller's board with one built directly from the
 * document's own sync, sizing and tidying steps. Files and pixel sizes must be in place before the
 * scan that should see them runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <unordered_map>

#include "Files/FolderScanner.h"
#include "Layout/CardSizing.h"
#include "Model/BoardControllerTexts.h"
#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::SourcesFixture;
using Paths = std::vector<std::string>;

class BoardControllerScans : public ::testing::Test, protected SourcesFixture {
protected:
    // Runs the first scan to its end before returning, so files and pixel sizes set up afterwards
    // are not seen until a rescan.
    std::shared_ptr<BoardController> openOn(const Paths& folders, bool includeSubfolders = true) {
        auto controller = openBoard();
        Paths paths;
        for (const auto& folder : folders) paths.push_back(tree.path(folder));
        controller->addSources(paths, includeSubfolders);
        runScans();
        return controller;
    }
};

TEST_F(BoardControllerScans, AnUnreadableFolderIsMarkedAndKeepsItsCardsUntilAReadableScan) {
    tree.file("Photos/a.jpg");
    tree.file("Photos/b.jpg");
    auto controller = openOn({"Photos"});
    const UUID id = sourceID(*controller, 0);
    // A full copy, compared as a whole later. The ids are the map's keys, so cards removed and
    // created again under new ids would fail the comparison even if they looked the same.
    const ItemMap before = controller->document().items();

    // Moving the folder away makes its path unreadable while the files survive, so moving it back
    // restores exactly what the first scan saw.
    std::filesystem::rename(tree.path("Photos"), tree.path("Away"));
    controller->rescan(id, false);
    runScans();
    EXPECT_EQ(controller->needsAccess.get(), IDSet{id});
    EXPECT_EQ(controller->scanStatus.get(), "Can\u2019t read \u201cPhotos\u201d. Use Grant Access in the sidebar.");
    EXPECT_EQ(controller->document().items(), before);
    // The cached file information survives the failed scan too, one entry for each of the two
    // photos.
    EXPECT_EQ(controller->infoByPath().size(), 2u);

    std::filesystem::rename(tree.path("Away"), tree.path("Photos"));
    controller->rescan(id, false);
    runScans();
    EXPECT_TRUE(controller->needsAccess.get().empty());
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);
    EXPECT_EQ(controller->document().items(), before);
}

TEST_F(BoardControllerScans, ScansFinishingInReverseOrderAreAppliedAsTheyFinish) {
    tree.file("One/a.txt");
    tree.file("Two/b.txt");
    auto controller = openBoard();
    controller->addSources({tree.path("One"), tree.path("Two")}, true);
    // Both jobs must still be waiting here, because the reversed order below picks them by their
    // place in the queue.
    ASSERT_EQ(workers->pending(), 2u);
    EXPECT_EQ(workers->priority(0), Workers::Priority::userInitiated);

    // Job 1 is the scan of Two. Running it takes it off the queue, and running the loop applies
    // its result, so Two's card appears while One still has a task outstanding.
    workers->runJob(1);
    loop->runPending();
    EXPECT_EQ(cardPaths(*controller), (Paths{"Two/b.txt"}));
    EXPECT_EQ(controller->rescanTasks().size(), 1u);
    workers->runJob(0);
    loop->runPending();
    EXPECT_EQ(cardPaths(*controller), (Paths{"One/a.txt", "Two/b.txt"}));
    EXPECT_TRUE(controller->rescanTasks().empty());
}

TEST_F(BoardControllerScans, ANewerRescanStopsTheOlderScannerAndDropsItsResult) {
    for (int i = 0; i < 10; ++i) tree.file("Photos/" + std::to_string(i) + ".jpg");
    auto controller = openOn({"Photos"});
    const UUID id = sourceID(*controller, 0);
    ASSERT_EQ(cardPaths(*controller).size(), 10u);

    controller->rescan(id, false);  // job 0, superseded while it reads
    // The scan inside openOn has already read the ten photos, so the count restarts here to
    // measure the older rescan alone.
    reader->reads = 0;
    bool superseded = false;
    // Starts the second rescan from inside the first one's third read. The flag is set before the
    // call, so a callback arriving with the count still at 3 cannot queue another.
    reader->onRead = [&] {
        if (reader->reads == 3 && !superseded) {
            superseded = true;
            controller->rescan(id, false);  // job 1
        }
    };
    // A job that has run leaves the queue, so the newer rescan, queued as job 1 from the callback,
    // is at index 0 for the next runJob call.
    workers->runJob(0);
    EXPECT_EQ(reader->reads.load(), 3) << "the older scanner read no file after its flag went up";
    // The callback refers to locals of this test, so it is taken off the reader before the newer
    // scan reads and before those locals go away.
    reader->onRead = nullptr;

    // The newer result lands first; the older one, holding three files,
    // would take the other seven cards away if it were applied.
    workers->runJob(0);
    loop->runPending();
    EXPECT_EQ(cardPaths(*controller).size(), 10u);
    EXPECT_TRUE(controller->rescanTasks().empty());
}

TEST_F(BoardControllerScans, AFolderPastTheLimitShowsTheFirstFilesAndKeepsTheCardsItDidNotReach) {
    tree.file("Big/zz-1.txt");
    tree.file("Big/zz-2.txt");
    auto controller = openOn({"Big"});
    const UUID id = sourceID(*controller, 0);
    // Kept by value so that the card's parent from before the large scan can still be compared
    // after it.
    const CanvasItem kept = *card(*controller, "Big/zz-1.txt");
    // Without a parent here, the later comparison could pass by matching two empty values.
    ASSERT_TRUE(kept.parentID);

    // Five padded digits make name order follow number order, and a00000 to a19999 all sort before
    // zz-1 and zz-2. The new files alone fill the limit of 20000, which leaves the two older files
    // beyond it.
    for (int i = 0; i < BoardController::kScanLimit; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Big/a%05d.txt", i);
        tree.file(name);
    }
    controller->rescan(id, false);
    runScans();
    EXPECT_EQ(controller->scanStatus.get(), "Big: showing the first 20000 files");
    // The Inbox holds the 20000 new files alone. The two zz cards are still on the board, in the
    // group the first scan gave them; had they been in the Inbox, the count would be 20002.
    EXPECT_EQ(controller->document().inboxFiles().size(), 20000u);
    const CanvasItem* stillThere = card(*controller, "Big/zz-1.txt");
    ASSERT_NE(stillThere, nullptr) << "a truncated scan removes no card";
    EXPECT_EQ(stillThere->parentID, kept.parentID);
    EXPECT_NE(card(*controller, "Big/zz-2.txt"), nullptr);
    EXPECT_TRUE(controller->infoByPath().contains(tree.path("Big/zz-1.txt")));

    // A complete scan afterwards removes what is really gone.
    for (int i = 0; i < BoardController::kScanLimit; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "a%05d.txt", i);
        std::filesystem::remove(tree.path("Big/" + std::string(name)));
    }
    // With the numbered files and zz-2 deleted, one file is left on disk. The next scan stays
    // under the limit, so a card missing from its result can be removed, and the status text
    // clears.
    std::filesystem::remove(tree.path("Big/zz-2.txt"));
    controller->rescan(id, false);
    runScans();
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);
    EXPECT_EQ(cardPaths(*controller), (Paths{"Big/zz-1.txt"}));
}

// One row of the sorting table: how the board is prepared, what the scan finds, and how many sort
// requests that one scan should add.
struct AutoSortCase {
    const char* name;
    NewFileHandling handling;
    bool inboxHoldsFiles;  // before the scan
    bool scanAddsCards;
    int expectedSorts;
};

TEST_F(BoardControllerScans, OnAutomaticBoardsAScanThatAddsCardsSortsTheInbox) {
    const std::vector<AutoSortCase> cases{
        {"automatic, new files", NewFileHandling::autoSort, false, true, 1},
        {"automatic, no new files, Inbox holds files", NewFileHandling::autoSort, true, false, 0},
        {"Inbox handling, new files stay in the Inbox", NewFileHandling::inbox, false, true, 0},
    };
    for (const AutoSortCase& c : cases) {
        // Each row gets its own fixture, so files, queued jobs and the request counter do not
        // carry over from the row before.
        SourcesFixture fixture;
        fixture.tree.file("Photos/a.jpg");
        auto controller = fixture.openBoard();
        controller->addSources({fixture.tree.path("Photos")}, true);
        fixture.runScans();
        const UUID id = SourcesFixture::sourceID(*controller, 0);
        // Cards from a folder's first scan do not go to the Inbox, but files found by a later one
        // do. Filling the Inbox therefore takes a second file and a second scan.
        if (c.inboxHoldsFiles) {
            fixture.tree.file("Photos/first.jpg");
            controller->rescan(id, false);
            fixture.runScans();
        }
        // Set after the preparing scans so that they cannot ask for a sort under the row's
        // handling. The counter is read after this call, which leaves any effect of the switch
        // itself out of the difference.
        controller->setNewFileHandling(c.handling);
        const auto sortsBefore = controller->automaticInboxSortRequests();
        if (c.scanAddsCards) fixture.tree.file("Photos/new.jpg");
        controller->rescan(id, false);
        fixture.runScans();
        EXPECT_EQ(controller->automaticInboxSortRequests() - sortsBefore, c.expectedSorts) << c.name;
        if (c.scanAddsCards) {
            // Even where a sort was requested, the new card is still in the Inbox at this point:
            // the row counts requests, not finished moves.
            const CanvasItem* added = fixture.card(*controller, "Photos/new.jpg");
            ASSERT_NE(added, nullptr) << c.name;
            EXPECT_EQ(added->parentID, controller->document().inbox()->id) << c.name;
        }
    }
}

// A file, the pixel size the reader reports for it, if any, and the card size that should follow.
struct SizeCase {
    const char* file;
    std::optional<Size> pixels;
    Size expected;
};

TEST_F(BoardControllerScans, CardsTakeTheSizeTheirFileCallsFor) {
    // Cards are 200 wide and their height follows the image's proportions within limits. The 4000
    // by 1000 image would give 50 and is raised to 112; 1000 by 4000 would give 800 and is cut to
    // 400; 3 by 2 gives 133.3, rounded to 133. A width of zero has no usable proportion, so
    // flat.png gets the same 214 as the PDF without pixels.
    const std::vector<SizeCase> cases{
        {"wide.png", Size{4000, 1000}, {200, 112}},
        {"tall.png", Size{1000, 4000}, {200, 400}},
        {"square.png", Size{1000, 1000}, {200, 200}},
        {"odd.png", Size{3, 2}, {200, 133}},
        {"flat.png", Size{0, 100}, {200, 214}},
        {"paper.pdf", std::nullopt, {200, 214}},
    };
    for (const SizeCase& c : cases) {
        tree.file(std::string("Photos/") + c.file);
        // The reader looks sizes up by bare file name, without the folder.
        if (c.pixels) reader->pixelSizes[c.file] = *c.pixels;
    }
    auto controller = openOn({"Photos"});
    for (const SizeCase& c : cases) {
        const CanvasItem* scanned = card(*controller, std::string("Photos/") + c.file);
        ASSERT_NE(scanned, nullptr) << c.file;
        EXPECT_EQ(scanned->frame.size, c.expected) << c.file;
        // The size worked out on demand from cached information must agree with the one the scan
        // gave the card.
        EXPECT_EQ(controller->expectedCardSize(*scanned), c.expected) << c.file;
    }
}

TEST_F(BoardControllerScans, ACardWithoutCachedInformationKeepsItsSize) {
    tree.file("Photos/wide.png");
    reader->pixelSizes["wide.png"] = Size{4000, 1000};
    CanvasItem missing = file(1, {{-1000, 0}, {300, 300}});
    // This path lies outside the scanned folder, so no scan caches information for it and there is
    // nothing to derive a new size from.
    missing.path = tree.path("Nowhere/gone.png");
    CanvasItem note = ControllerFixture::note(2, {{-1000, 500}, {200, 100}});
    seed({missing, note});
    auto controller = openOn({"Photos"});

    EXPECT_EQ(controller->document().find(id(1))->frame.size, (Size{300, 300}));
    EXPECT_EQ(controller->expectedCardSize(*controller->document().find(id(1))), std::nullopt);
    EXPECT_EQ(controller->expectedCardSize(*controller->document().find(id(2))), std::nullopt) << "not a file";
    const UUID wide = card(*controller, "Photos/wide.png")->id;
    // Five ids go in and three sizes come out: the repeated id(1) gives one entry and the random
    // id, which matches no item, gives none. The note is included, since this call reports current
    // frame sizes rather than expected ones.
    const auto sizes = controller->cardSizes({id(1), wide, UUID::random(), id(2), id(1)});
    EXPECT_EQ(sizes, (std::unordered_map<UUID, Size>{{id(1), {300, 300}}, {wide, {200, 112}}, {id(2), {200, 100}}}));

    // info looks the path up whatever the item's kind.
    CanvasItem asNote = *card(*controller, "Photos/wide.png");
    asNote.kind = ItemKind::note;
    ASSERT_TRUE(controller->info(asNote));
    EXPECT_EQ(controller->info(asNote)->pixelSize, (Size{4000, 1000}));
    asNote.path.reset();
    EXPECT_EQ(controller->info(asNote), std::nullopt);
    EXPECT_EQ(controller->info(*controller->document().find(id(1))), std::nullopt);
}

TEST_F(BoardControllerScans, ALooseCardInsideTheFolderKeepsItsCachedEntryThroughRescans) {
    tree.file("Photos/a.jpg");
    const std::string loosePath = tree.file("Photos/loose.txt");
    CanvasItem loose = file(1, {{-1000, 0}, {200, 214}});
    // The card is on the board before the folder is added and points at a file inside it, so the
    // folder's scan meets a path that already has a card.
    loose.path = loosePath;
    seed({loose});
    auto controller = openOn({"Photos"});
    EXPECT_EQ(cardPaths(*controller), (Paths{"Photos/a.jpg", "Photos/loose.txt"}))
        << "the loose card is not added twice";

    std::filesystem::remove(tree.path("Photos/a.jpg"));
    std::filesystem::remove(loosePath);
    controller->rescan(sourceID(*controller, 0), false);
    runScans();
    // Both files are gone from disk, but the scan removes just the card it had added itself. The
    // loose card stays, and its cached entry stays with it.
    EXPECT_TRUE(controller->infoByPath().contains(loosePath));
    EXPECT_FALSE(controller->infoByPath().contains(tree.path("Photos/a.jpg")));
    EXPECT_EQ(cardPaths(*controller), (Paths{"Photos/loose.txt"}));
}

TEST_F(BoardControllerScans, FittingComesAfterTheSyncAndTheTidying) {
    tree.file("Photos/a.jpg");
    auto controller = openBoard();
    controller->addSources({tree.path("Photos")}, true);
    // Drops the calls made while adding the folder, so the list holds what running the scan
    // causes.
    canvas->calls.clear();
    runScans();
    // Guards the indexing below, which reads the last two calls and the first.
    ASSERT_GE(canvas->calls.size(), 3u);
    const auto& calls = canvas->calls;
    EXPECT_EQ(calls[calls.size() - 2], "refreshFileInfo");
    EXPECT_EQ(calls.back(), "zoomToFit animated");
    EXPECT_TRUE(calls.front().starts_with("itemsChanged"));
}


// The board with every id replaced by one made from what the item shows (a
// card's path, a group's title and role), so boards built apart compare.
ItemMap comparable(const ItemMap& items) {
    // Joins kind, path, text and role, with -1 for a missing role, and hashes the result into an
    // id. Items that agree in all four get the same id. std::hash promises equal results only
    // within one run of the program, which is enough because both boards are built in the same
    // run.
    auto keyOf = [](const CanvasItem& item) {
        std::string key = std::to_string(static_cast<int>(item.kind)) + ":" + item.path.value_or("") + ":" +
                          item.text.value_or("") + ":" + std::to_string(item.role ? static_cast<int>(*item.role) : -1);
        std::array<std::uint8_t, 16> bytes{};
        // Two hashes of slightly different strings fill the sixteen bytes of a UUID, eight from
        // each, which relies on a 64-bit size_t.
        const std::size_t high = std::hash<std::string>{}(key), low = std::hash<std::string>{}(key + "#");
        std::memcpy(bytes.data(), &high, 8);
        std::memcpy(bytes.data() + 8, &low, 8);
        return UUID(bytes);
    };
    // All new ids are worked out before any item is copied, because a child can come before its
    // parent in the map. Frames and other fields stay as they are and so still take part in the
    // comparison.
    std::map<UUID, UUID> renamed;
    for (const auto& [id, item] : items) renamed.emplace(id, keyOf(item));
    ItemMap result;
    for (const auto& [id, item] : items) {
        CanvasItem copy = item;
        copy.id = renamed.at(id);
        if (copy.parentID) copy.parentID = renamed.at(*copy.parentID);
        // emplace does not overwrite, so two items with the same derived id are reported here
        // instead of one silently vanishing from the comparison.
        EXPECT_TRUE(result.emplace(copy.id, copy).second) << "two items show " << item.path.value_or(item.text.value_or(""));
    }
    return result;
}

// What the controller does after a sync besides syncing: card sizes from the
// scanned attributes (looked up by path), then tidying.
void sizeAndTidy(BoardDocument& document, const std::unordered_map<std::string, const FileInfo*>& infos) {
    // The infos map holds pointers, so the scan results behind it must outlive this call. A card
    // without a path and one without scanned information both end up at infos.end() and return no
    // size, which leaves their frames alone.
    document.normalizeCardSizes([&](const CanvasItem& card) -> std::optional<Size> {
        auto info = card.path ? infos.find(*card.path) : infos.end();
        if (card.kind != ItemKind::file || info == infos.end()) return std::nullopt;
        return CardSizing::size(info->second->category, info->second->pixelSize);
    });
    // Tidying follows sizing because it has to arrange the cards at their final sizes.
    document.tidyGridRegions();
    document.tidyRegionSpacing();
}

TEST_F(BoardControllerScans, ApplyingAScanMatchesTheDocumentsOwnSyncSizingAndTidyingOnARandomTree) {
    // Rounds of adds, removes, renames, moves and images changing size on a
    // seeded tree; after each rescan the board must be what the document's
    // own steps give from the board before it, on a fresh copy.
    std::mt19937 random(20261215);
    const std::vector<std::string> folders{"Files", "Files/a", "Files/a/b", "Files/c"};
    std::vector<std::string> files;
    int made = 0;
    // Gives an index from 0 to count - 1. The count must not be zero, since the unsigned
    // subtraction would wrap to a huge upper bound.
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    // The running number keeps names unique across folders. The reader's sizes are keyed by bare
    // name and comparable needs distinct paths, so a repeated name would mix up both.
    auto newName = [&] {
        static const char* const kinds[] = {".txt", ".jpg", ".pdf"};
        std::string name = "f" + std::to_string(made++) + kinds[pick(3)];
        if (name.ends_with(".jpg")) reader->pixelSizes[name] = {100.0 + 40.0 * pick(10), 100.0 + 30.0 * pick(10)};
        return name;
    };
    // tree.file returns the full path; cutting off the root and its slash leaves an entry such as
    // Files/a/f7.txt, the form that tree.path takes.
    auto add = [&] { files.push_back(tree.file(folders[pick(folders.size())] + "/" + newName()).substr(tree.root().size() + 1)); };
    for (int i = 0; i < 30; ++i) add();

    auto controller = openBoard(false);
    controller->addSources({tree.path("Files")}, true);
    const SourceFolder source = controller->record.get().sources.at(0);
    // Stays empty for round 0, whose scan was queued by addSources and has not run yet.
    ItemMap before;

    for (int round = 0; round <= 8; ++round) {
        if (round > 0) {
            for (std::size_t n = pick(4); n > 0; --n) add();
            // Removes up to two files but stops at five, so the picks from the list below always
            // have something to choose from.
            for (std::size_t n = pick(3); n > 0 && files.size() > 5; --n) {
                const std::size_t at = pick(files.size());
                std::filesystem::remove(tree.path(files[at]));
                files.erase(files.begin() + static_cast<std::ptrdiff_t>(at));
            }
            for (std::size_t n = pick(3); n > 0; --n) {  // renamed in place or moved to another folder
                std::string& file = files[pick(files.size())];
                const std::string folder = pick(2) ? std::filesystem::path(file).parent_path().string()
                                                   : folders[pick(folders.size())];
                // The fresh name can bring another extension, so a rename may also change what
                // kind of file the card stands for.
                const std::string moved = folder + "/" + newName();
                std::filesystem::rename(tree.path(file), tree.path(moved));
                file = moved;
            }
            for (auto& [name, size] : reader->pixelSizes) {
                if (pick(6) == 0) size.width += 50;
            }
            controller->rescan(source.id, false);
        }
        std::vector<CanvasItem> startingItems;
        for (const auto& [id, item] : before) startingItems.push_back(item);
        // Starts from the controller's board as the previous round left it, so each round checks
        // one scan by itself and differences do not pile up.
        BoardDocument expected(startingItems);
        // Reads the same disk state and pixel sizes as the queued scan, because nothing changes
        // them between here and runScans.
        const FolderScanner::Result scanned = FolderScanner{BoardController::kScanLimit}.scan(source, *reader);
        ASSERT_TRUE(scanned.accessible);
        ASSERT_FALSE(scanned.truncated);
        expected.applySync(expected.syncPlan(source, scanned.files), source);
        std::unordered_map<std::string, const FileInfo*> infos;
        for (const FileInfo& file : scanned.files) infos[file.path] = &file;
        sizeAndTidy(expected, infos);

        runScans();
        before = controller->document().items();
        ASSERT_EQ(cardPaths(*controller).size(), files.size()) << "round " << round;
        // The two boards create new cards independently, under different ids, so both sides are
        // renamed before they are compared.
        EXPECT_EQ(comparable(before), comparable(expected.items())) << "round " << round;
        EXPECT_EQ(controller->document().inbox().has_value(), expected.inbox().has_value()) << "round " << round;
        IDSet regions;
        for (const auto& [id, item] : before) {
            if (item.kind == ItemKind::region) regions.insert(id);
        }
        // The controller's set of groups must match the regions on the board exactly, with no id
        // left over from a group that has gone.
        EXPECT_EQ(controller->knownGroups(), regions) << "round " << round;
    }
}

TEST_F(BoardControllerScans, ScansOfSeveralFoldersMatchTheDocumentsOwnStepsWithCardsResizedByHandBetween) {
    // Three folders, each scan applied on a board holding the others' cards.
    // Between rounds a card of a folder not rescanned is resized by hand: the
    // next scan of any folder must give it back the size its file calls for,
    // as the document's own steps over the whole board do.
    std::mt19937 random(20261216);
    auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    const std::vector<std::string> roots{"One", "Two", "Three"};
    std::vector<std::vector<std::string>> files(roots.size());
    int made = 0;
    auto add = [&](std::size_t folder) {
        static const char* const kinds[] = {".txt", ".jpg", ".pdf"};
        std::string name = "g" + std::to_string(made++) + kinds[pick(3)];
        if (name.ends_with(".jpg")) reader->pixelSizes[name] = {100.0 + 40.0 * pick(10), 100.0 + 30.0 * pick(10)};
        const std::string inside = roots[folder] + (pick(2) ? "/sub/" : "/") + name;
        tree.file(inside);
        files[folder].push_back(inside);
    };
    for (std::size_t folder = 0; folder < roots.size(); ++folder) {
        for (int i = 0; i < 12; ++i) add(folder);
    }

    auto controller = openBoard(false);
    controller->addSources({tree.path("One"), tree.path("Two"), tree.path("Three")}, true);
    const std::vector<SourceFolder> sources = controller->record.get().sources;
    ASSERT_EQ(sources.size(), roots.size());
    // Empty until a folder is first scanned, so in round 0 the step for One sees no information
    // about Two or Three.
    std::vector<FolderScanner::Result> lastScans(roots.size());

    for (int round = 0; round <= 8; ++round) {
        std::vector<std::size_t> rescanned;
        if (round == 0) {
            rescanned = {0, 1, 2};  // the first scans, in the order the folders were added
        } else {
            const std::size_t folder = pick(roots.size());
            for (std::size_t n = pick(4); n > 0; --n) add(folder);
            // At least four files stay in each folder, so picking a card to resize from another
            // folder cannot meet an empty list.
            for (std::size_t n = pick(3); n > 0 && files[folder].size() > 4; --n) {
                const std::size_t at = pick(files[folder].size());
                std::filesystem::remove(tree.path(files[folder][at]));
                files[folder].erase(files[folder].begin() + static_cast<std::ptrdiff_t>(at));
            }
            // Images in all three folders can change, but a folder not rescanned this round keeps
            // the pixel sizes from its last scan, in the controller and in lastScans alike.
            for (auto& [name, size] : reader->pixelSizes) {
                if (pick(5) == 0) size.height += 60;
            }
            // A card of another folder resized by hand.
            const std::size_t other = (folder + 1 + pick(roots.size() - 1)) % roots.size();
            const CanvasItem* victim = card(*controller, files[other][pick(files[other].size())]);
            ASSERT_NE(victim, nullptr);
            // The id is copied out because the edit changes the document that the card pointer
            // came from.
            const UUID victimID = victim->id;
            controller->perform("Resize", [&](Transaction& transaction) {
                transaction.update(victimID, [](CanvasItem& item) { item.frame.size = {333, 77}; });
            });
            // The replay below walks this list in the same order as the rescans are queued, since
            // each scan is applied to the board the previous one left.
            rescanned = {folder};
            if (pick(2)) rescanned.push_back(other);
            for (std::size_t index : rescanned) controller->rescan(sources[index].id, false);
        }

        std::vector<CanvasItem> startingItems;
        for (const auto& [id, item] : controller->document().items()) startingItems.push_back(item);
        BoardDocument expected(startingItems);
        for (std::size_t index : rescanned) {
            // Replacing a folder's result invalidates pointers into its old file list, which is
            // why infos is built anew on each pass.
            lastScans[index] = FolderScanner{BoardController::kScanLimit}.scan(sources[index], *reader);
            ASSERT_TRUE(lastScans[index].accessible);
            expected.applySync(expected.syncPlan(sources[index], lastScans[index].files), sources[index]);
            // The controller's cache holds each folder's latest scan.
            std::unordered_map<std::string, const FileInfo*> infos;
            for (const FolderScanner::Result& scan : lastScans) {
                for (const FileInfo& file : scan.files) infos[file.path] = &file;
            }
            // Sizing and tidying run once per scan over the whole board, not once per round, so
            // round 0 goes through them three times.
            sizeAndTidy(expected, infos);
        }

        runScans();
        const ItemMap& after = controller->document().items();
        std::size_t fileCount = 0;
        for (const auto& folderFiles : files) fileCount += folderFiles.size();
        ASSERT_EQ(cardPaths(*controller).size(), fileCount) << "round " << round;
        EXPECT_EQ(comparable(after), comparable(expected.items())) << "round " << round;
        for (const auto& [id, item] : after) {
            if (item.kind == ItemKind::file) {
                // Scanned cards are 200 wide, so 333 by 77 can only come from the resize by hand.
                // Finding it here would mean a scan had passed over a card outside its own folder.
                EXPECT_NE(item.frame.size, (Size{333, 77})) << "round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace tesselwick
