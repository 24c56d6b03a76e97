#include <gtest/gtest.h>

#include "Canvas/UndoHistory.h"
#include "Core/Persistence/StoreFixture.h"
#include "Foundation/FNV1a.h"
#include "GridFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// A card as a folder scan leaves it, and a note: every field a change can keep.
CanvasItem scannedCard(int n, Rect frame, const UUID& parent) {
    CanvasItem item = numberedFile(n, frame, parent);
    item.fileID = std::uint64_t(5000 + n);
    item.sourceID = numberedID(900);
    item.bookmark = std::string("book\0mark", 9);
    return item;
}

CanvasItem with(CanvasItem item, const std::function<void(CanvasItem&)>& change) {
    change(item);
    return item;
}

// The whole board as one number, so that a long history can be checked step by step.
std::uint64_t digest(const BoardDocument& document) {
    FNV1a hash;
    for (const auto& [id, item] : document.items()) hash.add(item.encodedJSON());
    return hash.value();
}

// A 40-column grid group of `count` cards and a small group beside it.
struct BigGroupBoard {
    static constexpr int kColumns = 40;
    CanvasItem group = numberedRegion(1, Rect(0, 0, BoardDocument::gridWidth(kColumns), 0));
    CanvasItem side = numberedRegion(2, Rect(BoardDocument::gridWidth(kColumns) + 120, 0,
                                             BoardDocument::gridWidth(4), 400));
    std::unique_ptr<BoardDocument> document;

    explicit BigGroupBoard(int count) {
        group.frame.size.height = 72 + ((count + kColumns - 1) / kColumns) * 234.0 + 32;
        std::vector<CanvasItem> items{group, side};
        // Fresh ids, as a scan gives: numbered ones differ in too few bits to spread in the indexes' tables.
        for (int i = 0; i < count; ++i) {
            CanvasItem card = scannedCard(1000 + i, Rect(32 + (i % kColumns) * 220.0, 72 + (i / kColumns) * 234.0,
                                                         200, 214), group.id);
            card.id = UUID::random();
            items.push_back(std::move(card));
        }
        document = std::make_unique<BoardDocument>(items);
    }

    void moveFirstCardOut() {
        const std::vector<UUID> order = document->gridOrder(group.id);
        ASSERT_GT(document->moveCards({order.front()}, side.id, "Move").size(), 1000u);
    }
};

// Writes the items changed since the last save, as the board's save does.
void saveChanges(BoardDocument& document, BoardStore& store, const UUID& board) {
    std::vector<CanvasItem> upsert;
    std::vector<UUID> removed;
    for (const UUID& id : document.takeDirty()) {
        if (const CanvasItem* item = document.find(id))
            upsert.push_back(*item);
        else
            removed.push_back(id);
    }
    store.saveItems(board, upsert, removed);
}

ItemMap loaded(BoardStore& store, const UUID& board) {
    ItemMap items;
    for (CanvasItem& item : store.items(board)) items.emplace(item.id, std::move(item));
    return items;
}

}  // namespace

// Every shape of change comes back from the history as it went in, alone and
// mixed in one edit, and so does its inverse.
TEST(UndoHistory, KeepsEveryKindOfChangeExactly) {
    const CanvasItem card = scannedCard(1, Rect(32, 72, 200, 214), numberedID(2));
    const CanvasItem note = noteItem(Rect(10, 10, 200, 180));
    struct Case {
        const char* what;
        std::optional<CanvasItem> before, after;
    };
    const std::vector<Case> cases{
        {"created", std::nullopt, card},
        {"removed", note, std::nullopt},
        {"moved", card, with(card, [](CanvasItem& i) { i.frame.origin = {252, 306}; })},
        {"resized", note, with(note, [](CanvasItem& i) { i.frame.size.height = 240; })},
        {"moved and resized", card, with(card, [](CanvasItem& i) { i.frame = Rect(0, 0, 300, 300); })},
        {"moved and reparented", card, with(card, [](CanvasItem& i) {
             i.frame.origin.x += 20;
             i.parentID.reset();
         })},
        {"moved and raised", card, with(card, [](CanvasItem& i) {
             i.frame.origin.y += 20;
             i.z = 3;
         })},
        {"renamed", note, with(note, [](CanvasItem& i) { i.text = "Renamed"; })},
        {"moved and renamed", note, with(note, [](CanvasItem& i) {
             i.frame.origin.x = 500;
             i.text = "Renamed";
         })},
        {"path changed", card, with(card, [](CanvasItem& i) { i.path = "/files/elsewhere.txt"; })},
        {"bookmark changed", card, with(card, [](CanvasItem& i) { i.bookmark = "other"; })},
        {"file id changed", card, with(card, [](CanvasItem& i) { i.fileID = 7; })},
        {"collapsed", note, with(note, [](CanvasItem& i) { i.isCollapsed = true; })},
    };
    Edit mixed{"Mixed", {}};
    for (std::size_t n = 0; n < cases.size(); ++n) {
        Edit edit{"Edit", {{numberedID(int(n) + 10), {cases[n].before, cases[n].after}}}};
        mixed.changes.insert(edit.changes.begin(), edit.changes.end());
        UndoHistory history;
        history.push(edit);
        const RecordedEdit recorded = history.takeUndo();
        EXPECT_TRUE(recorded.edit() == edit) << cases[n].what;
        EXPECT_TRUE(recorded.inverse() == edit.inverse()) << cases[n].what << ", inverted";
    }
    UndoHistory history;
    history.push(mixed);
    EXPECT_TRUE(*history.newestUndo() == mixed);
    EXPECT_TRUE(history.takeUndo().inverse() == mixed.inverse());
}

// Every field of an item, changed alone and with a move, comes back through
// undo and redo, also between moves that share one copy of the item. A field
// the history left out when telling moves apart would make its change a move
// over the copy taken before it: the old value would come back on redo.
TEST(UndoHistory, EveryFieldComesBackThroughUndoAndRedoAloneAndWithAMove) {
    const CanvasItem group = numberedRegion(3, Rect(0, 0, 900, 600));
    const CanvasItem other = numberedRegion(4, Rect(1000, 0, 900, 600));
    CanvasItem card = scannedCard(1, Rect(32, 72, 200, 214), group.id);
    card.color = CanvasColor::blue;
    card.expandedSize = Size{400, 300};
    const struct {
        const char* field;
        std::function<void(CanvasItem&)> change;
    } cases[] = {
        {"kind", [](CanvasItem& i) { i.kind = ItemKind::note; }},
        {"frame size", [](CanvasItem& i) { i.frame.size.width = 260; }},
        {"parentID", [&](CanvasItem& i) { i.parentID = other.id; }},
        {"z", [](CanvasItem& i) { i.z = 4; }},
        {"path", [](CanvasItem& i) { i.path = "/files/elsewhere.txt"; }},
        {"bookmark", [](CanvasItem& i) { i.bookmark = "other"; }},
        {"fileID", [](CanvasItem& i) { i.fileID = 7; }},
        {"sourceID", [](CanvasItem& i) { i.sourceID = numberedID(901); }},
        {"text", [](CanvasItem& i) { i.text = "Renamed"; }},
        {"color", [](CanvasItem& i) { i.color = CanvasColor::red; }},
        {"subtitle", [](CanvasItem& i) { i.subtitle = "2 files"; }},
        {"isCollapsed", [](CanvasItem& i) { i.isCollapsed = true; }},
        {"expandedSize", [](CanvasItem& i) { i.expandedSize = Size{400, 500}; }},
        {"isGenerated", [](CanvasItem& i) { i.isGenerated = true; }},
        {"role", [](CanvasItem& i) { i.role = RegionRole::row; }},
        {"excludesAISorting", [](CanvasItem& i) { i.excludesAISorting = true; }},
        {"fromID", [](CanvasItem& i) { i.fromID = numberedID(902); }},
        {"toID", [](CanvasItem& i) { i.toID = numberedID(903); }},
    };
    for (const auto& c : cases) {
        for (bool moved : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (moved ? ", with a move" : ", alone"));
            BoardDocument document({group, other, card});
            std::vector<ItemMap> states{document.items()};
            document.perform("Move", moveBy(card.id, 10, 0));
            states.push_back(document.items());
            document.perform("Change", [&](Transaction& t) {
                t.update(card.id, [&](CanvasItem& i) {
                    c.change(i);
                    if (moved) i.frame.origin.y += 30;
                });
            });
            states.push_back(document.items());
            ASSERT_NE(states[2], states[1]);
            document.perform("Move", moveBy(card.id, 10, 0));
            states.push_back(document.items());
            for (int step = 2; step >= 0; --step) {
                document.undo();
                EXPECT_TRUE(document.items() == states[std::size_t(step)]) << "undo to step " << step;
            }
            for (std::size_t step = 1; step <= 3; ++step) {
                document.redo();
                EXPECT_TRUE(document.items() == states[step]) << "redo to step " << step;
            }
        }
    }
}

// Undo puts back the recorded state whole, also after a change outside the
// history, and each move keeps the item as it was at that move.
TEST(UndoHistory, UndoRestoresEachRecordedStateWhole) {
    CanvasItem note = noteItem(Rect(0, 0, 200, 180));
    CanvasItem file = scannedCard(1, Rect(300, 0, 200, 214), numberedID(2));
    file.parentID.reset();
    BoardDocument document({note, file});
    std::vector<ItemMap> states{document.items()};
    document.perform("Move", moveBy(note.id, 10, 0));
    states.push_back(document.items());
    document.perform("Rename", [&](Transaction& t) { t.update(note.id, [](CanvasItem& i) { i.text = "New"; }); });
    states.push_back(document.items());
    document.perform("Move", [&](Transaction& t) {
        moveBy(note.id, 10, 0)(t);
        moveBy(file.id, 0, 40)(t);
    });
    states.push_back(document.items());
    // The file is renamed outside the history, as a sync does.
    document.perform("Sync", false, [&](Transaction& t) {
        t.update(file.id, [](CanvasItem& i) { i.path = "/files/renamed.txt"; });
    });

    for (int step = 2; step >= 0; --step) {
        document.undo();
        EXPECT_TRUE(document.items() == states[std::size_t(step)]) << "undo to step " << step;
    }
    for (std::size_t step = 1; step <= 3; ++step) {
        document.redo();
        EXPECT_TRUE(document.items() == states[step]) << "redo to step " << step;
    }
}

// 200 one-card moves out of a 3,000-card grid group, each repacking the
// group: undoing them passes back through every board on the way, redoing
// them gives the last one back, and the board saved and loaded at each end
// equals the one in memory.
TEST(UndoHistory, TwoHundredMovesOutOfABigGroupUndoAndRedoExactly) {
    constexpr int kMoves = 200;
    StoreFixture fixture;
    std::unique_ptr<BoardStore> store = fixture.open();
    const BoardRecord record = StoreFixture::board("Big");
    store->save(record);
    BigGroupBoard board(3000);
    BoardDocument& document = *board.document;
    store->saveItems(record.id, [&] {
        std::vector<CanvasItem> all;
        for (const auto& [id, item] : document.items()) all.push_back(item);
        return all;
    }(), {});

    const ItemMap first = document.items();
    std::vector<std::uint64_t> digests{digest(document)};
    for (int move = 0; move < kMoves; ++move) {
        board.moveFirstCardOut();
        digests.push_back(digest(document));
    }
    const ItemMap last = document.items();
    ASSERT_FALSE(last == first);
    saveChanges(document, *store, record.id);
    EXPECT_TRUE(loaded(*store, record.id) == last) << "saved after the moves";

    for (int step = kMoves - 1; step >= 0; --step) {
        ASSERT_TRUE(document.canUndo());
        document.undo();
        ASSERT_EQ(digest(document), digests[std::size_t(step)]) << "undone to move " << step;
    }
    EXPECT_FALSE(document.canUndo());
    EXPECT_TRUE(document.items() == first) << "undone";
    saveChanges(document, *store, record.id);
    EXPECT_TRUE(loaded(*store, record.id) == first) << "saved after undoing";

    for (int step = 1; step <= kMoves; ++step) {
        ASSERT_TRUE(document.canRedo());
        document.redo();
        ASSERT_EQ(digest(document), digests[std::size_t(step)]) << "redone to move " << step;
    }
    EXPECT_TRUE(document.items() == last) << "redone";
    saveChanges(document, *store, record.id);
    EXPECT_TRUE(loaded(*store, record.id) == last) << "saved after redoing";
}
