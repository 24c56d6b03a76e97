#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "BoardFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// Heap allocations made while counting is on: this program's every `new`
// passes here, so a test can see entries being made again.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

std::size_t allocationsDuring(const std::function<void()>& body) {
    allocations = 0;
    counting = true;
    body();
    counting = false;
    return allocations;
}

}  // namespace

// The library's own delete frees with free(), so it pairs with this.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

namespace {

// Two boards holding the same 3,000-card grid group and a small group beside
// it; the cards' paths are too long to sit inside a string.
struct TwinBoards {
    static constexpr int kCards = 3000;
    static constexpr int kColumns = 40;
    CanvasItem group = numberedRegion(1, Rect(0, 0, BoardDocument::gridWidth(kColumns),
                                             72 + (kCards / kColumns) * 234.0 + 32));
    CanvasItem side = numberedRegion(2, Rect(BoardDocument::gridWidth(kColumns) + 120, 0,
                                             BoardDocument::gridWidth(4), 400));
    std::unique_ptr<BoardDocument> moved;
    std::unique_ptr<BoardDocument> watched;

    TwinBoards() {
        std::vector<CanvasItem> items{group, side};
        for (int i = 0; i < kCards; ++i) {
            CanvasItem card = numberedFile(1000 + i, Rect(32 + (i % kColumns) * 220.0, 72 + (i / kColumns) * 234.0,
                                                          200, 214), group.id);
            card.id = UUID::random();
            card.path = "/home/me/Documents/Projects/Scans 2026/scan " + std::to_string(i) + ".pdf";
            items.push_back(std::move(card));
        }
        moved = std::make_unique<BoardDocument>(items);
        watched = std::make_unique<BoardDocument>(items);
    }

    // The edit of a move of the group's first card into the small group,
    // which repacks every other card of the group.
    Edit moveFirstCardOut() { return moved->moveCards({moved->gridOrder(group.id).front()}, side.id, "Move"); }
};

std::vector<std::string> pathsInTableOrder(const BoardDocument& document) {
    std::vector<std::string> paths;
    for (const auto& [path, id] : document.itemByPath()) paths.push_back(path);
    return paths;
}

// The same edit with each move given as two whole items, as an edit made by
// hand may give it.
Edit withWholeMoves(const Edit& edit, const BoardDocument& before) {
    Edit whole(edit.name, edit.changes);
    for (const Edit::Move& move : edit.moves) {
        CanvasItem from = *before.find(move.id), to = from;
        to.frame.origin = move.to;
        whole.changes.emplace(move.id, Edit::Change{from, to});
    }
    return whole;
}

}  // namespace

// A card that only moves keeps its entries in the children and path tables:
// taking them out and putting them back would make each anew (a children
// entry and a path key a card) and reorder the path table's probe runs. So
// whether the move comes as a move or as two whole items.
TEST(BoardDocumentIndexUpkeepTest, AMoveOutOfABigGroupTouchesNoEntryOfACardWhosePathAndParentStay) {
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "moves given whole" : "moves as made");
        TwinBoards boards;
        const Edit made = boards.moveFirstCardOut();
        ASSERT_GE(made.size(), std::size_t(TwinBoards::kCards));  // every card, and the small group
        BoardDocument& watched = *boards.watched;
        const Edit edit = whole ? withWholeMoves(made, watched) : made;
        const std::vector<UUID> ids = edit.ids();
        watched.markDirty(ids);  // so that marking them costs nothing below
        const std::vector<std::string> pathsBefore = pathsInTableOrder(watched);

        // What remains: the notified set's entries, one a change, and a few cells.
        const std::size_t allocated = allocationsDuring([&] { watched.apply(edit); });
        EXPECT_LT(allocated, edit.size() + edit.size() / 4)
            << allocated << " allocations for " << edit.size() << " changes: "
            << "index entries were made again for cards whose path and parent stayed";
        EXPECT_TRUE(pathsInTableOrder(watched) == pathsBefore) << "path entries were taken out and put back";

        // The tables still answer as the moved board's do.
        EXPECT_EQ(watched.childrenByParent(), boards.moved->childrenByParent());
        for (const auto& [path, id] : boards.moved->itemByPath()) {
            auto found = watched.itemByPath().find(path);
            ASSERT_NE(found, watched.itemByPath().end()) << path;
            EXPECT_EQ(found->second, id) << path;
        }
        for (const auto& [id, item] : watched.items()) {
            if (item.isSpatial()) {
                EXPECT_EQ(watched.index().frame(id), item.frame);
            }
        }
        EXPECT_TRUE(watched.items() == boards.moved->items());
    }
}
