/*
 * Runs scripts of edits against a BoardDocument and, after each step, compares the lookups the
 * board keeps by path, by folder path and by source with the same answers worked out afresh from
 * items(). A case is a starting board plus a list of steps, and the steps of a case all act on one
 * document, so what a step does depends on those before it. The expected values come from the
 * scan, so a case states no results of its own and only has to lead the board through the states
 * worth checking. Both parameterised tests run the same cases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// The path index is checked after every step against a scan of the cards:
// each path a file card shows, with the lowest id among its cards.
std::map<std::string, UUID> scannedPaths(const BoardDocument& document) {
    std::map<std::string, UUID> paths;
    for (const auto& [id, item] : document.items()) {
        // Kind is tested as well as path, because a card turned into a note keeps its path and
        // must still drop out of the result.
        if (item.kind != ItemKind::file || !item.path) continue;
        auto [entry, added] = paths.try_emplace(*item.path, id);
        // Makes the result independent of the order of items(). For ids A < B at one path, meeting
        // B first stores B and then replaces it with A, while meeting A first leaves the entry
        // alone.
        if (!added && id < entry->second) entry->second = id;
    }
    return paths;
}

std::map<std::string, UUID> indexedPaths(const BoardDocument& document) {
    // Copying into a std::map lets the result be compared with the scan by ==, whatever order the
    // board's own container iterates in.
    return {document.itemByPath().begin(), document.itemByPath().end()};
}

// How many shown paths lie directly in each folder (all of a path before its
// last slash): by a scan of the cards, and as the board counts them for each
// folder asked about.
std::map<std::string, std::size_t> scannedFolderCounts(const BoardDocument& document) {
    std::map<std::string, std::size_t> counts;
    for (const auto& [path, id] : scannedPaths(document)) {
        const std::size_t slash = path.rfind('/');
        // A path without a slash counts under the empty folder name, and so does one whose only
        // slash comes first: "top" and "/a" both add to "", while "/x/a" adds to "/x". Cards
        // sharing a path count once, since scannedPaths has already merged them.
        ++counts[slash == std::string::npos ? std::string() : path.substr(0, slash)];
    }
    return counts;
}

std::map<std::string, std::size_t> countedFolders(const BoardDocument& document, const std::set<std::string>& folders) {
    // Folders with a count of zero are left out, because the scan has no entry for a folder
    // without paths and the two maps must compare equal once a folder empties.
    std::map<std::string, std::size_t> counts;
    for (const std::string& folder : folders)
        if (std::size_t count = document.pathCountIn(folder)) counts[folder] = count;
    return counts;
}

// Numbers far above those the cases give to cards and regions, which stay at 10 or below, so a
// folder is not confused with an item.
const UUID kSource = numberedID(900);
const UUID kOtherSource = numberedID(901);

// Each folder's file cards as the board keeps them, and as a scan of the cards finds them.
std::map<UUID, IDSet> scannedFolders(const BoardDocument& document) {
    std::map<UUID, IDSet> folders;
    for (const auto& [id, item] : document.items()) {
        // An entry is made on the first insert, so a folder without file cards is absent here
        // rather than present with an empty set.
        if (item.kind == ItemKind::file && item.sourceID) folders[*item.sourceID].insert(id);
    }
    return folders;
}

std::map<UUID, IDSet> indexedFolders(const BoardDocument& document) {
    std::map<UUID, IDSet> folders;
    // Asks only about the two folders the steps use; a card given any other source would show in
    // the scan alone and fail the comparison.
    for (const UUID& folder : {kSource, kOtherSource}) {
        // Null means no entry. A pointer to an empty set would make an entry that the scan lacks,
        // so the comparison also requires the board to drop a folder's set with its last card.
        if (const IDSet* cards = document.fileCardsOf(folder)) folders[folder] = *cards;
    }
    return folders;
}

CanvasItem fileAt(int n, const std::string& path, std::optional<UUID> parent = std::nullopt) {
    // Cards are 200 wide and start 300 apart, so different numbers do not overlap: card 1 spans x
    // 300 to 500 and card 2 spans 600 to 800.
    CanvasItem item = numberedFile(n, Rect(n * 300.0, 0, 200, 150), parent);
    item.path = path;
    return item;
}

CanvasItem folderFile(int n, const std::string& path) {
    CanvasItem item = fileAt(n, path);
    item.sourceID = kSource;
    return item;
}

// One edit of a case. The name is used only in failure messages; run is called with the test's
// document and may do several things, but the checks come only after it returns.
struct Step {
    std::string name;
    std::function<void(BoardDocument&)> run;
};

Step add(CanvasItem item) {
    // The item must have a path, as it is dereferenced here for the name. The lambda holds its own
    // copy of the item because it runs long after this function has returned.
    return {"add " + item.id.text() + " at " + *item.path,
            [item](BoardDocument& document) { document.perform("Add", [&](Transaction& t) { t.set(item); }); }};
}

Step removing(std::vector<int> numbers) {
    return {"remove", [numbers](BoardDocument& document) {
                // All the numbers go into one deleteItems call inside one perform, so cards that
                // share a path leave within a single edit instead of one after another.
                document.perform("Delete", [&](Transaction& t) {
                    IDSet ids;
                    for (int n : numbers) ids.insert(numberedID(n));
                    document.deleteItems(ids, t);
                });
            }};
}

Step renaming(int n, std::string path) {
    return {"rename " + std::to_string(n) + " to " + path, [n, path](BoardDocument& document) {
                document.perform("Rename", [&](Transaction& t) {
                    // Only the path changes; the card keeps its id, source and parent, so the
                    // index has to notice a change within a card that stays on the board.
                    t.update(numberedID(n), [&](CanvasItem& card) { card.path = path; });
                });
            }};
}

Step reparenting(int n, std::optional<int> parent) {
    return {"reparent " + std::to_string(n), [n, parent](BoardDocument& document) {
                document.perform("Move", [&](Transaction& t) {
                    t.update(numberedID(n), [&](CanvasItem& card) {
                        // No parent given clears parentID, which puts the card at the top level.
                        card.parentID = parent ? std::optional(numberedID(*parent)) : std::nullopt;
                    });
                });
            }};
}

// Applies any change to one card in a single edit. The name describes the change for failure
// messages and has no effect on what is done.
Step changing(int n, std::string name, std::function<void(CanvasItem&)> change) {
    return {name + " " + std::to_string(n), [n, change](BoardDocument& document) {
                document.perform("Change", [&](Transaction& t) { t.update(numberedID(n), change); });
            }};
}

Step moving(int n) {
    return {"move " + std::to_string(n),
            [n](BoardDocument& document) { document.perform("Move", moveBy(numberedID(n), 40, 0)); }};
}

const Step kUndo{"undo", [](BoardDocument& document) { document.undo(); }};
const Step kRedo{"redo", [](BoardDocument& document) { document.redo(); }};

// Restoring the arrangement kept before the steps between, then undoing and redoing it.
std::vector<Step> restoringAround(std::vector<Step> between) {
    // Shared because steps are copied into the case and the keeping and restoring lambdas must
    // still see the same vector. It is empty until the first step runs, and each run overwrites it
    // there, so nothing carries over from one test to the next.
    auto kept = std::make_shared<std::vector<CanvasItem>>();
    std::vector<Step> steps{
        {"keep the arrangement", [kept](BoardDocument& document) { *kept = document.arrangement(); }}};
    steps.insert(steps.end(), between.begin(), between.end());
    steps.push_back({"restore", [kept](BoardDocument& document) { document.restoreArrangement(*kept, "Restore"); }});
    // Undo brings back the edited board and redo the kept one, so the index is checked across a
    // wholesale replacement in both directions.
    steps.insert(steps.end(), {kUndo, kRedo});
    return steps;
}

struct PathIndexCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only
    // characters GoogleTest accepts there.
    std::string name;
    std::vector<CanvasItem> board;
    std::vector<Step> steps;
};

// Found by GoogleTest through argument-dependent lookup; it prints the case by name in place of a
// dump of the object's bytes.
void PrintTo(const PathIndexCase& given, std::ostream* out) { *out << given.name; }

class BoardDocumentPathIndex : public ::testing::TestWithParam<PathIndexCase> {};

TEST_P(BoardDocumentPathIndex, FindsACardOfEveryShownPathAfterEachEdit) {
    const PathIndexCase& given = GetParam();
    BoardDocument document(given.board);
    // Every folder that ever held a path is asked about, so a count left behind shows.
    std::set<std::string> folders;
    // Also adds to the set of folders as it goes, so the order of calls matters: each call asks
    // about the folders seen up to then.
    auto expectIndexed = [&](const std::string& when) {
        EXPECT_EQ(indexedPaths(document), scannedPaths(document)) << when;
        std::map<std::string, std::size_t> scanned = scannedFolderCounts(document);
        // Must come before the counting below, so that folders new in this step are asked about
        // too. When card 5 is renamed from "top" to "/y/top", the scan loses its "" entry, but ""
        // stays in the set and its count has to be zero.
        for (const auto& [folder, count] : scanned) folders.insert(folder);
        EXPECT_EQ(countedFolders(document, folders), scanned) << when;
    };
    // Checks the index as built from the loaded cards, before any edit has had a chance to update
    // it.
    expectIndexed("as loaded");
    for (const Step& step : given.steps) {
        step.run(document);
        expectIndexed("after " + step.name);
    }
}

// In the first case, taking id 1 as lower than id 2, "/a" starts at card 2, passes to card 1 when
// that is added, and falls back to card 2 when card 1 is removed. Undo gives it to card 1 again,
// and removing card 2 must then leave it there.
std::vector<PathIndexCase> pathIndexCases() {
    return {
        PathIndexCase{"TheMappedOfTwoCardsLeaves",
                      {fileAt(2, "/a")},
                      {add(fileAt(1, "/a")), removing({1}), kUndo, removing({2}), kUndo, kRedo, kUndo}},
        PathIndexCase{"LoadedWithDuplicatesInEitherOrder",
                      {fileAt(1, "/a"), fileAt(2, "/a"), fileAt(4, "/b"), fileAt(3, "/b")},
                      {removing({2}), removing({1}), kUndo, removing({3}), removing({4}), kUndo, kUndo}},
        PathIndexCase{"ThreeCardsLeaveTogetherAndComeBack",
                      {fileAt(1, "/a"), fileAt(2, "/a"), fileAt(3, "/a")},
                      {removing({1, 2}), kUndo, removing({1, 3}), kRedo, removing({2}), kUndo, kUndo}},
        PathIndexCase{"PathsChangeUnderTheCards",
                      {fileAt(1, "/a"), fileAt(2, "/a"), fileAt(3, "/b")},
                      {renaming(1, "/b"), renaming(2, "/c"), renaming(3, "/c"), kUndo, kUndo, kRedo, renaming(1, "/a"),
                       renaming(2, "/a"), kUndo, kUndo, kUndo, kRedo}},
        PathIndexCase{"PathsMoveBetweenFolders",
                      {fileAt(1, "/x/a"), fileAt(2, "/x/b"), fileAt(3, "/y/a"), fileAt(4, "/x/a"), fileAt(5, "top")},
                      {renaming(1, "/y/b"), removing({2}), kUndo, renaming(3, "/x/c"), removing({4}), removing({1}),
                       renaming(5, "/y/top"), kUndo, kUndo, kUndo, kRedo, removing({2, 3}), kUndo}},
        PathIndexCase{"ReparentingAndMovingKeepThePath",
                      {numberedRegion(10, Rect(0, 0, 2000, 1000)), fileAt(1, "/a"), fileAt(2, "/a", numberedID(10))},
                      {reparenting(1, 10), moving(2), moving(1), removing({10}), kUndo, reparenting(2, std::nullopt),
                       removing({1}), kUndo}},
        PathIndexCase{"ADuplicateComesAndGoes",
                      {fileAt(5, "/a")},
                      {add(fileAt(3, "/a")), add(fileAt(7, "/a")), add(fileAt(1, "/a")), removing({3}), removing({1}),
                       kUndo, kUndo, kUndo, kUndo, kUndo, kRedo, kRedo}},
        PathIndexCase{"AFolderLeavesWhileALooseCardShowsItsFile",
                      {folderFile(1, "/a"), fileAt(2, "/a"), folderFile(3, "/b"), fileAt(4, "/c")},
                      {{"remove the folder", [](BoardDocument& document) { document.removeSource(kSource); }},
                       renaming(4, "/a"), kUndo}},
        PathIndexCase{"CardsChangeFolderAndKind",
                      {folderFile(1, "/a"), folderFile(2, "/b"), fileAt(3, "/c"), folderFile(3, "/c")},
                      {changing(3, "to the other folder", [](CanvasItem& card) { card.sourceID = kOtherSource; }),
                       changing(1, "into a note", [](CanvasItem& card) { card.kind = ItemKind::note; }),
                       changing(2, "out of its folder", [](CanvasItem& card) { card.sourceID.reset(); }), kUndo,
                       kUndo, changing(1, "to the other folder", [](CanvasItem& card) { card.sourceID = kOtherSource; }),
                       removing({1, 3}), kUndo, kRedo, kUndo, kUndo,
                       {"remove the folder", [](BoardDocument& document) { document.removeSource(kSource); }}, kUndo}},
        PathIndexCase{"ARestoredArrangement",
                      {numberedRegion(10, Rect(0, 0, 2000, 1000)), fileAt(1, "/a", numberedID(10)),
                       fileAt(2, "/a", numberedID(10)), fileAt(3, "/b")},
                      restoringAround({removing({10}), renaming(3, "/a"), removing({1})})},
        PathIndexCase{"ACancelledGestureRestoresThePaths",
                      {fileAt(1, "/a"), fileAt(2, "/a")},
                      {{"gesture",
                        [](BoardDocument& document) {
                            document.beginGesture();
                            // The two live calls change a path and remove a card within the same
                            // gesture, so cancelling has both kinds of change to take back.
                            document.live([](Transaction& t) {
                                t.update(numberedID(1), [](CanvasItem& card) { card.path = "/z"; });
                            });
                            document.live([](Transaction& t) { t.remove(numberedID(2)); });
                            // The checks run only after the cancel, so the index is not compared
                            // while the gesture is open.
                            document.cancelGesture();
                        }},
                       {"kept gesture",
                        [](BoardDocument& document) {
                            document.beginGesture();
                            document.live([](Transaction& t) { t.remove(numberedID(1)); });
                            // Ends the gesture instead of cancelling it, so the undo step that
                            // follows has this removal to take back.
                            document.endGesture("Drag");
                        }},
                       kUndo}},
    };
}

// Card 1 turned into a note keeps its sourceID, so the board must drop it from the folder's set by
// its kind. Removing the source and undoing that are checked in the same way.
TEST_P(BoardDocumentPathIndex, KnowsEachFoldersFileCardsAfterEachEdit) {
    const PathIndexCase& given = GetParam();
    BoardDocument document(given.board);
    EXPECT_EQ(indexedFolders(document), scannedFolders(document)) << "as loaded";
    for (const Step& step : given.steps) {
        step.run(document);
        EXPECT_EQ(indexedFolders(document), scannedFolders(document)) << "after " << step.name;
    }
}

// Names each test after its case, so a failure points to the board and steps by name rather than
// by index.
INSTANTIATE_TEST_SUITE_P(Edits, BoardDocumentPathIndex, ::testing::ValuesIn(pathIndexCases()),
                         [](const ::testing::TestParamInfo<PathIndexCase>& info) { return info.param.name; });

}  // namespace
