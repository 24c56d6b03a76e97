#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Files/FileInfo.h"
#include "Foundation/Date.h"
#include "Foundation/UUID.h"
#include "Map/SignalCache.h"
#include "Persistence/BoardRecord.h"
#include "Persistence/BoardSnapshot.h"
#include "Persistence/SQLiteDatabase.h"
#include "Persistence/SnapshotCodec.h"
#include "Persistence/SnapshotEncoder.h"

namespace tesselwick {

// The only gateway to the board database: boards, their items, the
// arrangement history and the per-file signal cache. Every operation reads or
// writes the file directly and may be called from any thread.
class BoardStore : public SignalCache {
public:
    static constexpr std::int64_t schemaVersion = 3;
    static constexpr std::int64_t historyLimit = 80;  // snapshots kept per board

    // "$XDG_DATA_HOME/Tesselwick/Tesselwick.sqlite" (~/.local/share when unset),
    // with its folder created. Throws std::filesystem::filesystem_error.
    static std::string defaultPath();

    // Opens the file and brings its schema to `schemaVersion`. Snapshots are
    // packed with `codec`; without one they are stored as plain JSON.
    explicit BoardStore(const std::string& path, std::shared_ptr<const SnapshotCodec> codec = nullptr);

    // Every readable board, by sortIndex, then by creation date.
    std::vector<BoardRecord> boards();
    void save(const BoardRecord& record);
    // Deletes the board with its items and snapshots.
    void deleteBoard(const UUID& board);

    // The board's readable items, in no particular order.
    std::vector<CanvasItem> items(const UUID& board);
    // Applies both lists as one transaction: all of it is stored, or none.
    void saveItems(const UUID& board, const std::vector<CanvasItem>& upsert, const std::vector<UUID>& remove);

    // The cached signals, or nothing when absent or stale (another version of
    // the file, or a print of another ImageFeatures::revision). Never throws.
    std::optional<Signals> signals(const FileInfo& file) noexcept override;
    // Best effort: a failure is dropped.
    void storeSignals(const Signals& signals, const FileInfo& file) noexcept override;
    void clearSignalCache();

    // Nothing when the arrangement's fingerprint equals the board's newest one.
    std::optional<BoardSnapshot> saveSnapshot(const UUID& board, const std::string& label, const std::string& author,
                                              const std::vector<CanvasItem>& arrangement, Date at);
    // The same for the arrangement of a board's items (each without its
    // bookmark, in id order), costing what changed since the last call.
    std::optional<BoardSnapshot> saveSnapshotOfItems(const UUID& board, const std::string& label,
                                                     const std::string& author, const ItemMap& items, Date at);
    // saveSnapshotOfItems in two steps around a change of the items: the
    // first takes their arrangement and leaves its fingerprint, packing and
    // row to a thread of its own; the second waits for that thread and
    // answers, or throws, as saveSnapshotOfItems would have. Meanwhile the
    // other snapshot calls wait for the thread first.
    void beginSnapshotOfItems(const UUID& board, const std::string& label, const std::string& author,
                              const ItemMap& items, Date at);
    std::optional<BoardSnapshot> finishSnapshot();
    // Newest first.
    std::vector<BoardSnapshot> snapshots(const UUID& board);
    // Nothing when no such snapshot is stored; throws JSONDecodeError when its
    // data cannot be read.
    std::optional<std::vector<CanvasItem>> arrangement(const UUID& snapshot);

private:
    // Room a load gives back when it holds more than twice its items and this many.
    static constexpr std::size_t kSpareItems = 64;

    std::int64_t userVersion();
    void migrate();
    // The arrangement the encoder took, stored unless it is the newest one.
    std::optional<BoardSnapshot> storeTaken(BoardSnapshot snapshot, unsigned threads);
    // With snapshotLock_ held, before any use of the encoder or the snapshot
    // rows: waits until a begun snapshot is stored.
    void waitForSnapshot();
    bool isNewestSnapshot(const UUID& board, const std::string& fingerprint);
    void insertSnapshot(const BoardSnapshot& snapshot, const std::string& fingerprint, std::string data);

    SQLiteDatabase db_;
    std::shared_ptr<const SnapshotCodec> codec_;
    std::mutex snapshotLock_;  // guards snapshotEncoder_ and pendingSnapshot_
    SnapshotEncoder snapshotEncoder_;
    // The begun snapshot's thread, which alone uses the encoder until it ends.
    // Last, so that it ends before the members it uses go.
    std::future<std::optional<BoardSnapshot>> pendingSnapshot_;
};

}  // namespace tesselwick
