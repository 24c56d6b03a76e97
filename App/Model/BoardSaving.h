#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Canvas/BoardDocument.h"
#include "Model/ControllerServices.h"
#include "Persistence/BoardRecord.h"
#include "Persistence/BoardStore.h"
#include "Runtime/Debouncer.h"
#include "Runtime/Published.h"

namespace tesselwick {

// Writes the board to its store: the record and the items the document marked
// dirty, kSaveDelay after the last change, and the automatic checkpoints
// of the arrangement kept as history.
class BoardSaving {
public:
    static constexpr double kSaveDelay = 0.6;
    static constexpr double kCheckpointInterval = 600;  // seconds between automatic checkpoints

    BoardSaving(BoardDocument& document, const Published<BoardRecord>& record, std::shared_ptr<BoardStore> store,
                const ControllerServices& services);
    BoardSaving(const BoardSaving&) = delete;
    BoardSaving& operator=(const BoardSaving&) = delete;

    // The handle the delayed save holds; it must share the owner's lifetime,
    // so nothing is written once the owner is gone.
    void setSelf(std::weak_ptr<BoardSaving> self) { self_ = std::move(self); }

    // Saves kSaveDelay seconds after the last call.
    void schedule();
    bool isPending() const { return saveTask_.isPending(); }
    // Writes the record and the changed items now, first taking the automatic
    // checkpoint when it is due. Nothing while saves are held. Failures go to
    // the system log; the items they missed stay marked for the next flush.
    void flush();
    // Stores the arrangement as a snapshot unless it equals the newest one.
    void checkpoint(const std::string& label, const std::string& author);
    // checkpoint in two steps around an edit: the first takes the arrangement
    // and the store keeps it while the edit runs; the second waits for the
    // store and tells the history, as checkpoint does.
    void beginCheckpoint(const std::string& label, const std::string& author);
    void finishCheckpoint();
    double lastCheckpoint() const { return lastCheckpoint_; }
    // Writes the record unless detached. Throws the store's errors.
    void saveRecord(const BoardRecord& record);

    // While held (a preview waits to be kept), flushes write nothing.
    void setHeld(bool held) { held_ = held; }
    bool isHeld() const { return held_; }
    // After this nothing is written: for a board being deleted, whose record
    // a late save would otherwise bring back.
    void detach() { detached_ = true; }
    bool isDetached() const { return detached_; }

    Published<std::int64_t> historyRevision{0};

private:
    void logLine(std::string_view prefix, const std::exception& error);
    // Whether a checkpoint now has anything to store; either way it counts as taken.
    bool checkpointsNow();
    // Runs a step that stores a snapshot: a row stored is told to the history,
    // a failure goes to the log.
    void storeSnapshot(const std::function<std::optional<BoardSnapshot>()>& step);

    BoardDocument& document_;
    const Published<BoardRecord>& record_;
    std::shared_ptr<BoardStore> store_;
    const ControllerServices& services_;
    std::weak_ptr<BoardSaving> self_;
    Debouncer saveTask_;
    double lastCheckpoint_;
    bool held_ = false;
    bool detached_ = false;
    bool checkpointBegun_ = false;
};

}  // namespace tesselwick
