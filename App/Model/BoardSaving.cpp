/*
 * Turns document changes into store writes. schedule starts a debounced timer that ends in flush,
 * which splits the dirty ids into upserts and deletions and writes them after the record.
 * Checkpoints share lastCheckpoint_ with flush, so one taken by request also pushes back the
 * automatic one. held_ stops flush alone, while detached_ also stops saveRecord and new snapshots.
 */
#include <cmath>

#include "Model/BoardSaving.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

namespace {

// A camera that cannot be written as JSON would fail every save of the
// record, and the items with it; it is stored as the default camera, which
// is also how such a stored camera reads back.
BoardRecord storable(BoardRecord record) {
    const Camera& camera = record.camera;
    bool finite = std::isfinite(camera.origin.x) && std::isfinite(camera.origin.y) && std::isfinite(camera.zoom);
    // The finite test is needed beside the zoom test, because a NaN zoom compares false with <= 0
    // and would pass.
    if (!finite || camera.zoom <= 0) record.camera = Camera();
    return record;
}

}  // namespace

BoardSaving::BoardSaving(BoardDocument& document, const Published<BoardRecord>& record,
                         std::shared_ptr<BoardStore> store, const ControllerServices& services)
    : document_(document),
      record_(record),
      store_(std::move(store)),
      services_(services),
      saveTask_(services_.loop, kSaveDelay),
      lastCheckpoint_(services_.loop->now()) {}

void BoardSaving::saveRecord(const BoardRecord& record) {
    if (detached_) return;
    store_->save(storable(record));
}

void BoardSaving::logLine(std::string_view prefix, const std::exception& error) {
    if (services_.log) services_.log->write(BoardControllerTexts::logCategory, std::string(prefix) + error.what());
}

void BoardSaving::schedule() {
    std::weak_ptr<BoardSaving> weak = self_;
    saveTask_.trigger([weak] {
        if (auto self = weak.lock()) self->flush();
    });
}

void BoardSaving::flush() {
    if (held_ || detached_) return;
    // Strictly greater: after a checkpoint at 100, a flush at 700 takes none and one at 701 does.
    // The clock starts at construction, so a new board is not checkpointed at once.
    if (services_.loop->now() - lastCheckpoint_ > kCheckpointInterval) {
        checkpoint(std::string(BoardControllerTexts::yourArrangement), std::string(BoardControllerTexts::you));
    }
    saveTask_.cancel();

    BoardDocument::SortedIDs taken = document_.takeDirty();
    std::vector<CanvasItem> upserts;
    std::vector<UUID> deletions;
    upserts.reserve(taken.size());
    for (const UUID& id : taken) {
        // A dirty id that the document no longer has means the item was deleted.
        if (const CanvasItem* item = document_.find(id)) {
            upserts.push_back(*item);
        } else {
            deletions.push_back(id);
        }
    }

    try {
        // If the record fails, the items are not tried, and all taken ids are marked dirty again.
        saveRecord(record_.get());
        store_->saveItems(record_.get().id, upserts, deletions);
    } catch (const std::exception& error) {
        logLine(BoardControllerTexts::saveFailed, error);
        // Marked again, so the next flush writes what this one could not.
        document_.markDirty(taken);
    }
}

void BoardSaving::checkpoint(const std::string& label, const std::string& author) {
    if (!checkpointsNow()) return;
    storeSnapshot([&] {
        return store_->saveSnapshotOfItems(record_.get().id, label, author, document_.items(), services_.loop->date());
    });
}

void BoardSaving::beginCheckpoint(const std::string& label, const std::string& author) {
    if (!checkpointsNow()) return;
    try {
        store_->beginSnapshotOfItems(record_.get().id, label, author, document_.items(), services_.loop->date());
        // Set only when the store accepted the start, so finishCheckpoint does not wait for a
        // snapshot that never began.
        checkpointBegun_ = true;
    } catch (const std::exception& error) {
        logLine(BoardControllerTexts::historyFailed, error);
    }
}

void BoardSaving::finishCheckpoint() {
    if (!checkpointBegun_) return;
    checkpointBegun_ = false;
    storeSnapshot([&] { return store_->finishSnapshot(); });
}

bool BoardSaving::checkpointsNow() {
    // Set before anything is stored, so a failed snapshot also waits a full interval before the
    // next automatic attempt.
    lastCheckpoint_ = services_.loop->now();
    return !document_.items().empty() && !detached_;
}

void BoardSaving::storeSnapshot(const std::function<std::optional<BoardSnapshot>()>& step) {
    try {
        // An empty result means no row was stored, so the revision stays and the history is not
        // told of a change.
        if (step()) historyRevision.set(historyRevision.get() + 1);
    } catch (const std::exception& error) {
        logLine(BoardControllerTexts::historyFailed, error);
    }
}

}  // namespace tesselwick
