#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AI/AISortingSettings.h"
#include "Canvas/Alignment.h"
#include "Canvas/BoardDocument.h"
#include "Canvas/DistributeAxis.h"
#include "Files/FileInfo.h"
#include "Model/CanvasPort.h"
#include "Model/CanvasTool.h"
#include "Model/ControllerServices.h"
#include "Model/OrganizeState.h"
#include "Persistence/BoardRecord.h"
#include "Persistence/BoardSnapshot.h"
#include "Persistence/BoardStore.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/Debouncer.h"
#include "Runtime/Published.h"
#include "Runtime/TaskToken.h"

namespace tesselwick {

// The owner of the one open board, on the main thread: it loads the board,
// keeps the views' published state, saves changes 0.6 s after the last one,
// takes history checkpoints and runs the board's commands.
//
// Only the application model holds it strongly. Timers, background work, the
// canvas and the views hold it weakly and do nothing once it is gone. Each
// topic's members live in BoardController+Topic.cpp; later features add
// their fields and steps beside these.
class BoardController : public std::enable_shared_from_this<BoardController> {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double kSaveDelay = 0.6;
    static constexpr double kCheckpointInterval = 600;  // seconds between automatic checkpoints
    static constexpr double kNoticeDuration = 5;
    static constexpr double kChangeAnimation = 0.6;

    // Loads the board: reads its items (an unreadable board opens empty),
    // removes an empty Inbox from the document and the database, counts, and
    // installs the document's change callback. Takes no checkpoint and
    // schedules no save.
    static std::shared_ptr<BoardController> make(BoardRecord record, std::shared_ptr<BoardStore> store,
                                                 ControllerServices services);
    BoardController(Key, BoardRecord record, std::shared_ptr<BoardStore> store, ControllerServices services);
    BoardController(const BoardController&) = delete;
    BoardController& operator=(const BoardController&) = delete;

    // --- State and loading ---
    const std::shared_ptr<BoardStore>& store() const { return store_; }
    BoardDocument& document() { return document_; }
    const BoardDocument& document() const { return document_; }
    const ControllerServices& services() const { return services_; }

    const IDSet& selection() const { return selection_; }
    // Stores the set; tells the canvas only when it differs from the old one.
    void setSelection(IDSet selection);

    // Set by the canvas when it is made; held weakly.
    void setCanvas(std::weak_ptr<CanvasPort> canvas) { canvas_ = std::move(canvas); }
    std::shared_ptr<CanvasPort> canvas() const { return canvas_.lock(); }

    const IDSet& knownGroups() const { return knownGroups_; }
    const std::map<std::string, FileInfo>& infoByPath() const { return infoByPath_; }
    const std::optional<IDSet>& highlight() const { return highlight_; }
    const std::shared_ptr<CancelFlag>& cancelFlag() const { return cancelFlag_; }
    const std::shared_ptr<CancelFlag>& semanticFlag() const { return semanticFlag_; }
    bool savesSuspended() const { return savesSuspended_; }
    double lastCheckpoint() const { return lastCheckpoint_; }

    // Before another board opens or this one is deleted: keeps a pending
    // preview, takes a checkpoint, saves, and stops the background work.
    // The controller stays usable afterwards.
    void close();
    // After this the controller writes nothing to the store: for a board being
    // deleted, whose record a late save would otherwise bring back.
    void detachFromStore() { detached_ = true; }
    bool isDetachedFromStore() const { return detached_; }

    // Accepts a pending organize preview: back to idle, saves released and
    // scheduled. Every board-editing command runs it first.
    void keepPreview();
    // Shows a layout just applied as a preview; saves are held until it is
    // kept or reverted.
    void enterPreview(std::string message);
    // Stops a running organize or Inbox sort and returns to idle. The saves
    // hold is left as it is.
    void cancelOrganize();

    // --- Saving and history ---
    // Saves kSaveDelay seconds after the last call.
    void scheduleSave();
    // Writes the record and the changed items now, first taking the automatic
    // checkpoint when it is due. Nothing while saves are held. Failures go to
    // the system log; the items they missed stay marked for the next flush.
    void flushSave();
    // Stores the arrangement as a snapshot unless it equals the newest one.
    void checkpoint(const std::string& label, const std::string& author);
    // Brings a snapshot's arrangement back as one undoable edit, after a
    // checkpoint. False, with nothing changed, when it cannot be read.
    bool restore(const BoardSnapshot& snapshot, const std::string& author);
    // Blank names are ignored; surrounding blanks are dropped. Stored at once.
    void rename(const std::string& name);
    // Stores the settings at once; on failure says so in the notice, keeps
    // the old ones and returns false.
    bool saveAISortRules(const AISortingSettings& settings);

    // --- Notices and selection edits ---
    // Shows `text`, cleared after kNoticeDuration unless another text replaced it.
    void show(const std::string& notice);
    // A modal alert: "<title> didn’t finish" with the error's description.
    void report(const std::exception& error, const std::string& title);
    // One named undoable edit.
    void perform(const std::string& name, const BoardDocument::EditBody& change);
    void align(Alignment alignment);
    void distribute(DistributeAxis axis);
    void bringToFront();

private:
    void load();
    void documentChanged(const IDSet& ids);
    IDSet regionIDs() const;
    // Writes the record unless detached. Throws the store's errors.
    void saveRecord(const BoardRecord& record);
    void logLine(std::string_view prefix, const std::exception& error);

    // Fields in the board's own order; those of later features join with them.
    ControllerServices services_;
    std::shared_ptr<BoardStore> store_;
    BoardDocument document_;

public:
    // Published state: views observe it; the commands keep it.
    Published<BoardRecord> record;
    Published<CanvasTool> tool{CanvasTool::select};
    Published<std::optional<UUID>> searchScope;
    Published<std::string> searchText;
    Published<std::vector<UUID>> searchResults;
    Published<std::vector<UUID>> contentMatches;
    Published<std::vector<UUID>> relatedMatches;
    Published<std::vector<std::string>> relatedTerms;
    Published<std::optional<UUID>> similarSource;
    Published<std::optional<std::string>> indexingStatus;
    Published<OrganizeState> organizeState;
    Published<bool> showAISortRules{false};
    Published<bool> showHistory{false};
    Published<std::optional<std::string>> scanStatus;
    Published<IDSet> needsAccess;
    Published<std::int64_t> fileSetRevision{0};
    Published<std::int64_t> groupsRevision{0};
    Published<bool> isEmpty{true};
    Published<std::int64_t> inboxCount{0};
    Published<std::optional<std::string>> notice;
    Published<std::vector<std::string>> availableTags;
    Published<std::int64_t> historyRevision{0};

private:
    IDSet selection_;
    IDSet scopeMembers_;
    IDSet knownGroups_;
    std::map<std::string, FileInfo> infoByPath_;
    std::optional<IDSet> highlight_;
    std::weak_ptr<CanvasPort> canvas_;
    Debouncer saveTask_;
    std::shared_ptr<TaskToken> organizeTask_;
    std::shared_ptr<CancelFlag> cancelFlag_ = std::make_shared<CancelFlag>();
    bool savesSuspended_ = false;
    std::map<UUID, std::string> resolvedSourceURLs_;
    std::map<UUID, std::string> contents_;
    std::map<UUID, Date> indexedStamp_;
    std::shared_ptr<CancelFlag> semanticFlag_ = std::make_shared<CancelFlag>();
    double lastCheckpoint_;
    bool detached_ = false;
};

}  // namespace tesselwick
