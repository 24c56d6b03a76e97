#include <gtest/gtest.h>

#include <random>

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

// A change of one field of an item. The n-th change of a run gives a value
// the item held at none of the run's earlier steps (n from 1).
struct FieldChange {
    const char* field;
    std::function<void(CanvasItem&, int n)> change;
};

// One change for each of the item's fields but its origin; `parent` and
// `other` are the regions an item is moved between.
std::vector<FieldChange> fieldChanges(const UUID& parent, const UUID& other) {
    auto numbered = [](const char* text, int n) { return text + std::to_string(n); };
    return {
        {"kind", [](CanvasItem& i, int) { i.kind = i.kind == ItemKind::note ? ItemKind::file : ItemKind::note; }},
        {"frame size", [](CanvasItem& i, int n) { i.frame.size.width = 200 + 60.0 * n; }},
        {"parentID", [=](CanvasItem& i, int) { i.parentID = i.parentID == other ? parent : other; }},
        {"z", [](CanvasItem& i, int n) { i.z = 3 + n; }},
        {"path", [=](CanvasItem& i, int n) { i.path = numbered("/files/elsewhere-", n); }},
        {"bookmark", [=](CanvasItem& i, int n) { i.bookmark = numbered("other", n); }},
        {"fileID", [](CanvasItem& i, int n) { i.fileID = std::uint64_t(6 + n); }},
        {"sourceID", [](CanvasItem& i, int n) { i.sourceID = numberedID(900 + n); }},
        {"text", [=](CanvasItem& i, int n) { i.text = numbered("Renamed ", n); }},
        {"color", [](CanvasItem& i, int) { i.color = i.color == CanvasColor::red ? CanvasColor::green : CanvasColor::red; }},
        {"subtitle", [=](CanvasItem& i, int n) { i.subtitle = numbered("files: ", n + 1); }},
        {"isCollapsed", [](CanvasItem& i, int) { i.isCollapsed = !i.isCollapsed; }},
        {"expandedSize", [](CanvasItem& i, int n) { i.expandedSize = Size{400, 400 + 100.0 * n}; }},
        {"isGenerated", [](CanvasItem& i, int) { i.isGenerated = !i.isGenerated; }},
        {"role", [](CanvasItem& i, int) {
             i.role = i.role ? std::nullopt : std::optional<RegionRole>(RegionRole::row);
         }},
        {"excludesAISorting", [](CanvasItem& i, int) { i.excludesAISorting = !i.excludesAISorting.value_or(false); }},
        {"fromID", [](CanvasItem& i, int n) { i.fromID = numberedID(901 + n); }},
        {"toID", [](CanvasItem& i, int n) { i.toID = numberedID(902 + n); }},
    };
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

// Undoes back to the first of `states` and redoes to the last, each step giving its board.
void expectUndoAllThenRedoAll(BoardDocument& document, const std::vector<ItemMap>& states) {
    for (std::size_t step = states.size() - 1; step-- > 0;) {
        document.undo();
        EXPECT_TRUE(document.items() == states[step]) << "undo to step " << step;
    }
    for (std::size_t step = 1; step < states.size(); ++step) {
        document.redo();
        EXPECT_TRUE(document.items() == states[step]) << "redo to step " << step;
    }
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

// The board after each step of: a recorded move of one card, a change to one
// field of it (alone or with a move; recorded by the history or not), and
// another recorded move; `check` gets the document and the four boards, for
// every field the history keeps.
void forEachFieldChangeBetweenTwoMoves(bool recorded,
                                       const std::function<void(BoardDocument&, const std::vector<ItemMap>&)>& check) {
    const CanvasItem group = numberedRegion(3, Rect(0, 0, 900, 600));
    const CanvasItem other = numberedRegion(4, Rect(1000, 0, 900, 600));
    CanvasItem card = scannedCard(1, Rect(32, 72, 200, 214), group.id);
    card.color = CanvasColor::blue;
    card.expandedSize = Size{400, 300};
    for (const FieldChange& c : fieldChanges(group.id, other.id)) {
        for (bool moved : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (moved ? ", with a move" : ", alone"));
            BoardDocument document({group, other, card});
            std::vector<ItemMap> states{document.items()};
            document.perform("Move", moveBy(card.id, 10, 0));
            states.push_back(document.items());
            document.perform(recorded ? "Change" : "Sync", recorded, [&](Transaction& t) {
                t.update(card.id, [&](CanvasItem& i) {
                    c.change(i, 1);
                    if (moved) i.frame.origin.y += 30;
                });
            });
            states.push_back(document.items());
            ASSERT_NE(states[2], states[1]);
            document.perform("Move", moveBy(card.id, 10, 0));
            states.push_back(document.items());
            check(document, states);
        }
    }
}

// Every field of an item, changed alone and with a move, comes back through
// undo and redo, also between moves that share one copy of the item. A field
// the history left out when telling moves apart would make its change a move
// over the copy taken before it: the old value would come back on redo.
TEST(UndoHistory, EveryFieldComesBackThroughUndoAndRedoAloneAndWithAMove) {
    forEachFieldChangeBetweenTwoMoves(true, [](BoardDocument& document, const std::vector<ItemMap>& states) {
        expectUndoAllThenRedoAll(document, states);
    });
}

// A change the history does not record (a sync renaming the file, a tidy)
// between two recorded moves: undoing both puts back the first board, and
// redoing both the last, that change included, for every field it may touch.
TEST(UndoHistory, EveryFieldChangedOutsideTheHistoryBetweenTwoMovesComesBackOnRedo) {
    forEachFieldChangeBetweenTwoMoves(false, [](BoardDocument& document, const std::vector<ItemMap>& states) {
        document.undo();
        EXPECT_TRUE(document.items() == states[2]) << "undone once";
        document.undo();
        EXPECT_TRUE(document.items() == states[0]) << "undone twice";
        document.redo();
        EXPECT_TRUE(document.items() == states[1]) << "redone once";
        document.redo();
        EXPECT_TRUE(document.items() == states[3]) << "redone twice";
    });
}

namespace {

// The history as whole before and after states of every item an edit
// changed: what undo and redo must give, however the history keeps them.
class WholeStateHistory {
public:
    using Entry = std::map<UUID, std::pair<std::optional<CanvasItem>, std::optional<CanvasItem>>>;

    void record(const ItemMap& before, const ItemMap& after) {
        Entry entry;
        for (const auto* side : {&before, &after})
            for (const auto& [id, item] : *side) {
                std::optional<CanvasItem> was = found(before, id), is = found(after, id);
                if (was != is) entry[id] = {was, is};
            }
        if (entry.empty()) return;
        undo_.push_back(std::move(entry));
        redo_.clear();
    }
    void undo(ItemMap& items) { step(undo_, redo_, items, true); }
    void redo(ItemMap& items) { step(redo_, undo_, items, false); }
    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }

private:
    static std::optional<CanvasItem> found(const ItemMap& items, const UUID& id) {
        auto at = items.find(id);
        return at == items.end() ? std::nullopt : std::optional<CanvasItem>(at->second);
    }
    static void step(std::vector<Entry>& from, std::vector<Entry>& to, ItemMap& items, bool backwards) {
        for (const auto& [id, states] : from.back()) {
            const std::optional<CanvasItem>& state = backwards ? states.first : states.second;
            if (state)
                items.insert_or_assign(id, *state);
            else
                items.erase(id);
        }
        to.push_back(std::move(from.back()));
        from.pop_back();
    }

    std::vector<Entry> undo_, redo_;
};

}  // namespace

// Seeded runs of recorded moves, recorded changes, changes outside the
// history, undos and redos: every undo and redo gives what whole before and
// after states give, and undoing all then redoing all ends where it began.
TEST(UndoHistory, RandomRunsUndoAndRedoAsWholeStatesDo) {
    const CanvasItem group = numberedRegion(3, Rect(0, 0, 900, 600));
    const CanvasItem other = numberedRegion(4, Rect(1000, 0, 900, 600));
    std::vector<CanvasItem> items{group, other};
    for (int n = 0; n < 4; ++n) items.push_back(scannedCard(10 + n, Rect(32 + 220.0 * n, 72, 200, 214), group.id));
    items.push_back(noteItem(Rect(32, 400, 200, 180), other.id));
    const std::vector<FieldChange> changes = fieldChanges(group.id, other.id);
    enum Step { recordedMove, recordedChange, outsideChange, undo, redo };
    const std::vector<double> weights{4, 3, 3, 2, 2};

    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
        BoardDocument document(items);
        ItemMap expected = document.items();
        WholeStateHistory reference;
        int n = 0;
        auto someCards = [&] {
            std::vector<UUID> ids;
            for (std::size_t count = 1 + pick(3); ids.size() < count;)
                ids.push_back(items[2 + pick(items.size() - 2)].id);
            return ids;
        };
        auto change = [&](bool alsoMoves) {
            return [&, alsoMoves, id = items[2 + pick(items.size() - 2)].id, field = pick(changes.size()),
                    number = ++n](Transaction& t) {
                t.update(id, [&](CanvasItem& i) {
                    changes[field].change(i, number);
                    if (alsoMoves) i.frame.origin.x += 7;
                });
            };
        };
        auto recorded = [&](const BoardDocument::EditBody& body) {
            const ItemMap before = document.items();
            document.perform("Edit", body);
            reference.record(before, document.items());
        };
        auto moveCards = [&] {
            const std::vector<UUID> ids = someCards();
            const double dx = 10.0 * double(1 + pick(5)), dy = 20.0 * double(pick(3));
            recorded([&](Transaction& t) {
                for (const UUID& id : ids) moveBy(id, dx, dy)(t);
            });
        };
        // What undo or redo gave, against the reference; the other steps
        // are taken as the board shows them.
        auto same = [&](const char* what, int round) {
            ASSERT_EQ(document.canUndo(), reference.undoCount() > 0) << what << " at step " << round;
            ASSERT_EQ(document.canRedo(), reference.redoCount() > 0) << what << " at step " << round;
            ASSERT_TRUE(document.items() == expected) << what << " at step " << round;
        };
        std::discrete_distribution<int> steps(weights.begin(), weights.end());
        for (int round = 0; round < 80; ++round) {
            switch (steps(random)) {
            case recordedMove: moveCards(); break;
            case recordedChange: recorded(change(pick(2) == 0)); break;
            case outsideChange: document.perform("Sync", false, change(pick(2) == 0)); break;
            case undo:
                if (!document.canUndo()) break;
                document.undo();
                reference.undo(expected);
                ASSERT_NO_FATAL_FAILURE(same("undo", round));
                break;
            case redo:
                if (!document.canRedo()) break;
                document.redo();
                reference.redo(expected);
                ASSERT_NO_FATAL_FAILURE(same("redo", round));
                break;
            }
            expected = document.items();
        }
        // Ends on a recorded move of every card, so that redoing all gives
        // back the board as it stands.
        recorded([&](Transaction& t) {
            for (std::size_t card = 2; card < items.size(); ++card) moveBy(items[card].id, 5, 0)(t);
        });
        const ItemMap last = document.items();
        expected = last;
        for (int round = 0; document.canUndo(); ++round) {
            document.undo();
            reference.undo(expected);
            ASSERT_NO_FATAL_FAILURE(same("undoing all", round));
        }
        for (int round = 0; document.canRedo(); ++round) {
            document.redo();
            reference.redo(expected);
            ASSERT_NO_FATAL_FAILURE(same("redoing all", round));
        }
        EXPECT_TRUE(document.items() == last);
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

    expectUndoAllThenRedoAll(document, states);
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
