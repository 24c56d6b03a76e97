/*
 * Checks how the store keeps, lists and reads back snapshots of a board's arrangement. The tests
 * save through BoardStore, then read or overwrite the rows over a second connection to the same
 * file, which gets round the store's own encoding. That is how they see whether data was packed
 * and how they plant damaged or odd rows. The cases cover skipping a repeat of the newest
 * snapshot, pruning per board, failing compression, and the difference between data that cannot be
 * read and data that is absent.
 */
#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;

// A codec whose compression always fails, as the platform's may.
class FailingCodec : public SnapshotCodec {
public:
    std::optional<std::string> compress(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> decompress(std::string_view) const override { return std::nullopt; }
};

// The store must be declared before record, whose initialiser saves the board through it.
class SnapshotStoreTest : public ::testing::Test, protected testing::StoreFixture {
protected:
    std::unique_ptr<BoardStore> store = open();
    BoardRecord record = saved(board("Board"));

    BoardRecord saved(BoardRecord r) {
        store->save(r);
        return r;
    }
    // One card whose x is the only thing that varies, so two arrangements differ exactly when
    // their x does.
    std::vector<CanvasItem> arrangementAt(double x) { return {file(1, {x, 0, 200, 214})}; }
    std::string storedData(const UUID& snapshot) {
        SQLiteDatabase db(path);
        return *db.query("SELECT data FROM snapshots WHERE id = ?", {Value::text(snapshot.text())})[0][0].asBlob();
    }
    // Takes a Value and not a string, so that a test can also change the column's type, as from
    // blob to text.
    void setStoredData(const UUID& snapshot, Value data) {
        SQLiteDatabase db(path);
        db.execute("UPDATE snapshots SET data = ? WHERE id = ?", {std::move(data), Value::text(snapshot.text())});
    }
};

// Of the four regions, the one with the row role is not counted as a group, which leaves 3. The
// files are items 5 to 9; item 10 is built as a file but turned into a note, so it does not count.
TEST_F(SnapshotStoreTest, SavesCountsAndReadsBackCompressed) {
    std::vector<CanvasItem> items = {
        region(1, {0, 0, 900, 900}, RegionRole::inbox), region(2, {1000, 0, 900, 900}),
        region(3, {2000, 0, 900, 900}), region(4, {2000, 100, 900, 300}, RegionRole::row),
    };
    for (int n = 5; n < 10; ++n) items.push_back(file(n, {0, 0, 200, 214}, id(2)));
    items.push_back(file(10, {0, 0, 1, 1}));
    items.back().kind = ItemKind::note;

    std::optional<BoardSnapshot> snapshot = store->saveSnapshot(record.id, "Before Sort", "Claude", items, Date{42.5});
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->files, 5);
    EXPECT_EQ(snapshot->groups, 3);
    EXPECT_EQ(store->snapshots(record.id), std::vector<BoardSnapshot>{*snapshot});
    EXPECT_EQ(snapshot->boardID, record.id);
    EXPECT_EQ(snapshot->created, Date{42.5});
    EXPECT_TRUE(Compression::isFrame(storedData(snapshot->id)));
    EXPECT_EQ(store->arrangement(snapshot->id), items);
    EXPECT_EQ(store->arrangement(UUID::random()), std::nullopt);
}

TEST_F(SnapshotStoreTest, SameArrangementTwiceInARowIsStoredOnce) {
    EXPECT_TRUE(store->saveSnapshot(record.id, "A", "You", arrangementAt(0), Date{1}));
    // The new label and date do not matter, and x 0.4 is taken as the same place as 0.
    EXPECT_FALSE(store->saveSnapshot(record.id, "A again", "You", arrangementAt(0.4), Date{2}));
    EXPECT_TRUE(store->saveSnapshot(record.id, "B", "You", arrangementAt(100), Date{3}));
    // Only the newest snapshot is compared. B lies in between, so the arrangement of the first
    // snapshot is stored again.
    EXPECT_TRUE(store->saveSnapshot(record.id, "A", "You", arrangementAt(0), Date{4}));
    std::vector<BoardSnapshot> list = store->snapshots(record.id);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].created, Date{4});
    EXPECT_EQ(list[2].created, Date{1});
    // Another board's newest snapshot does not count.
    BoardRecord other = saved(board("Other"));
    EXPECT_TRUE(store->saveSnapshot(other.id, "A", "You", arrangementAt(0), Date{5}));
}

TEST_F(SnapshotStoreTest, PrunesEachBoardToItsNewest80) {
    BoardRecord other = saved(board("Other"));
    // This snapshot is older than all those below. Pruning across boards would remove it first, so
    // its survival shows that each board is counted alone.
    store->saveSnapshot(other.id, "Other", "You", arrangementAt(-1), Date{0});
    for (int i = 0; i < 81; ++i) {
        // Every save needs a new x, or it would be skipped as a repeat. The 81 saves run from S0
        // to S80, and the limit of 80 drops S0.
        ASSERT_TRUE(store->saveSnapshot(record.id, "S" + std::to_string(i), "You", arrangementAt(i), Date{double(i)}));
    }
    std::vector<BoardSnapshot> list = store->snapshots(record.id);
    ASSERT_EQ(list.size(), 80u);
    EXPECT_EQ(list.front().label, "S80");
    EXPECT_EQ(list.back().label, "S1");
    EXPECT_EQ(store->snapshots(other.id).size(), 1u);
}

TEST_F(SnapshotStoreTest, FailedCompressionStoresPlainJSONThatReadsBack) {
    // Destroys the old store before the new one opens the same file; a plain assignment would open
    // the new one first.
    store.reset();
    store = open(std::make_shared<FailingCodec>());
    std::optional<BoardSnapshot> snapshot = store->saveSnapshot(record.id, "L", "You", arrangementAt(7), Date{1});
    ASSERT_TRUE(snapshot);
    std::string data = storedData(snapshot->id);
    EXPECT_EQ(data.front(), '[');
    // A store with the real codec reads plain JSON as well.
    store = open();
    EXPECT_EQ(store->arrangement(snapshot->id), arrangementAt(7));
}

TEST_F(SnapshotStoreTest, DamagedDataReadsAsUnreadableNotAsGarbage) {
    UUID snapshot = store->saveSnapshot(record.id, "L", "You", arrangementAt(7), Date{1})->id;
    std::string packed = storedData(snapshot);
    std::string flipped = packed;
    // Flips a single bit in the middle, so the length stays right and only the content is damaged.
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x40);
    // The three cases are packed data cut short, packed data with a wrong bit, and plain JSON that
    // parses but has a number where the id belongs.
    for (const std::string& damaged : {packed.substr(0, packed.size() - 3), flipped, std::string("[{\"id\":1}]")}) {
        setStoredData(snapshot, Value::blob(damaged));
        EXPECT_THROW(store->arrangement(snapshot), JSONDecodeError);
    }
    // Data that is not a blob means there is nothing to restore.
    setStoredData(snapshot, Value::text("[]"));
    EXPECT_EQ(store->arrangement(snapshot), std::nullopt);
}

TEST_F(SnapshotStoreTest, ListingSkipsRowsThatDoNotRead) {
    store->saveSnapshot(record.id, "Good", "You", arrangementAt(0), Date{10});
    {
        // The inner block closes this connection before the store lists the snapshots.
        SQLiteDatabase db(path);
        std::string insert = "INSERT INTO snapshots VALUES (?, ?, ?, 'L', 'A', 0, 0, 'f', x'')";
        // A row is left out of the list when its id is not a UUID or its date is not a number; the
        // rows around it still show.
        db.execute(insert, {Value::text("not-a-uuid"), Value::text(record.id.text()), Value::real(5)});
        db.execute(insert, {Value::text(UUID::random().text()), Value::text(record.id.text()), Value::text("soon")});
        // Odd column kinds in the small columns read as empty and zero.
        db.execute("INSERT INTO snapshots VALUES (?, ?, 1, x'37', x'00', 2.5, 'x', 'f', x'')",
                   {Value::text(id(10).text()), Value::text(record.id.text())});
    }
    std::vector<BoardSnapshot> list = store->snapshots(record.id);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].label, "Good");
    EXPECT_EQ(list[1], (BoardSnapshot{id(10), record.id, Date{1}, "", "", 0, 0}));
}

TEST_F(SnapshotStoreTest, NonFiniteArrangementIsRefusedWithoutWriting) {
    std::vector<CanvasItem> items = arrangementAt(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(store->saveSnapshot(record.id, "L", "You", items, Date{1}), JSONEncodeError);
    // The error must come before anything is written, so the board has no snapshot at all
    // afterwards.
    EXPECT_TRUE(store->snapshots(record.id).empty());
}

}  // namespace
}  // namespace tesselwick
