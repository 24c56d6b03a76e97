// A 20,000-card change going through the board controller's change hook and
// flush, against a bare BoardStore::save + saveItems of the same cards. The
// controller's own work (counting, the dirty set, splitting writes from
// deletions) should stay within 1.2x of the bare store writes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Model/BoardController.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Support/BoardControllerTestAccess.h"

namespace tesselwick {
namespace {

// Times a move of every card as the controller handles it, and the same cards written straight to
// the store. Both sides start from an equal board in a temporary database and change it with
// moveEveryCard while the timer is paused. The controller side then builds the change notice by
// hand, calls the document's hook with it and flushes; the bare side copies the dirty cards and
// saves them. Each round moves the cards one unit further, so there is a real change to write
// every time.
constexpr int kCards = 20000;

std::vector<CanvasItem> makeCards(const UUID& group) {
    std::vector<CanvasItem> items;
    items.reserve(kCards + 1);
    // Large enough to enclose all the cards: the last column ends at 99 * 220 + 200 = 21,980 and
    // the last row at 199 * 234 + 214 = 46,780, while the frame reaches 22,060 and 46,920.
    items.push_back(CanvasItem::region("Trip", Rect{{-40, -80}, {22100, 47000}}, CanvasColor::blue));
    items.back().id = group;
    UUID source = UUID::random();
    for (int i = 0; i < kCards; ++i) {
        // Cards stand 100 to a row, and each row shares a folder name. Card 12,345 is "Trip
        // 123/IMG_13345.jpg" at (9900, 28782).
        CanvasItem item = CanvasItem::file("/home/me/Pictures/Trip " + std::to_string(i / 100) + "/IMG_" +
                                               std::to_string(1000 + i) + ".jpg",
                                           Point{double(i % 100) * 220, double(i / 100) * 234}, Size{200, 214},
                                           std::uint64_t(900000 + i), source);
        // Half the cards belong to the group; the others lie within its frame without being its
        // children, so a move touches cards with and without a parent.
        if (i % 2 == 0) item.parentID = group;
        items.push_back(std::move(item));
    }
    return items;
}

// A fresh database holding one board of kCards cards, removed afterwards.
struct Board {
    std::filesystem::path folder;
    std::shared_ptr<BoardStore> store;
    BoardRecord record;

    Board() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
        record.id = UUID::random();
        record.name = "Bench";
        store->save(record);
        store->saveItems(record.id, makeCards(UUID::random()), {});
    }
    ~Board() {
        // Lets go of the store before its files are deleted. Members are destroyed only after this
        // body has run, so without the reset the database would still be held during remove_all.
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void moveEveryCard(Transaction& transaction, const ItemMap& items) {
    for (const auto& [id, item] : items) {
        // The group itself is left where it is; it enters the notice only as a parent.
        if (item.kind != ItemKind::file) continue;
        transaction.update(id, [](CanvasItem& card) { card.frame.origin.x += 1; });
    }
}

void BM_ControllerChangeAndFlush(benchmark::State& state) {
    Board board;
    ControllerServices services;
    services.loop = std::make_shared<ManualLoop>();
    services.workers = std::make_shared<ManualWorkers>();
    services.calendar = Calendar("UTC", "en_US");
    // Shares the board's store and is declared after the board, so it is destroyed before the
    // board removes the folder.
    auto controller = BoardController::make(board.record, board.store, services);
    const BoardDocument& document = controller->document();
    for (auto _ : state) {
        state.PauseTiming();
        // The edit itself is the document's work; the hook it calls is timed below.
        BoardDocument::ChangeCallback hook = document.onChange();
        Edit edit = BoardControllerTestAccess::performUnheard(
            *controller, "Move", [&](Transaction& t) { moveEveryCard(t, document.items()); });
        // Parents must be gathered from both lists of the edit before the notice is filled in,
        // since they decide which moves count as only moves.
        IDSet changed, parents;
        for (const auto& [id, change] : edit.changes) {
            changed.insert(id);
            // The parent comes from the state before the change, and an entry without such a state
            // adds none.
            if (change.before && change.before->parentID) parents.insert(*change.before->parentID);
        }
        for (const Edit::Move& move : edit.moves) {
            changed.insert(move.id);
            // A move is looked up by id, so the parent is the one the item has now; an item no
            // longer in the document is passed over.
            if (const CanvasItem* item = document.find(move.id); item && item->parentID) parents.insert(*item->parentID);
        }
        // As the document tells it: parents count as changed, whatever else moved.
        ChangeNotice notice;
        for (const Edit::Move& move : edit.moves)
            if (!parents.count(move.id)) notice.movedOnly.push_back(move.id);
        // The set removes duplicates: 10,000 cards name the same group, yet it adds one id. With
        // every card moved, the notice lists 20,001 ids.
        changed.insert(parents.begin(), parents.end());
        notice.ids.assign(changed.begin(), changed.end());
        state.ResumeTiming();
        hook(notice);
        // Nothing here advances the manual loop, so the save is asked for directly, inside the
        // timed span.
        controller->flushSave();
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_ControllerChangeAndFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStoreSaveAndSaveItems(benchmark::State& state) {
    Board board;
    // Loaded back from the store, so the document's cards have the ids already saved and later
    // writes replace existing rows.
    BoardDocument document(board.store->items(board.record.id));
    for (auto _ : state) {
        state.PauseTiming();
        document.perform("Move", false, [&](Transaction& t) { moveEveryCard(t, document.items()); });
        std::vector<CanvasItem> cards;
        cards.reserve(kCards);
        // Copied while paused, leaving only the two store calls timed. The lookup can be
        // dereferenced because the edit moves cards and deletes none.
        for (const UUID& id : document.takeDirty()) cards.push_back(*document.find(id));
        state.ResumeTiming();
        board.store->save(board.record);
        board.store->saveItems(board.record.id, cards, {});
    }
    // Counts cards as the controller benchmark does, so the two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_BareStoreSaveAndSaveItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesselwick

BENCHMARK_MAIN();
