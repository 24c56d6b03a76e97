#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AI/AISortingSettings.h"
#include "Canvas/Alignment.h"
#include "Canvas/BoardDocument.h"
#include "Canvas/DistributeAxis.h"
#include "Files/FileInfo.h"
#include "Files/FolderScanner.h"
#include "Layout/FileRef.h"
#include "Layout/GroupSort.h"
#include "Map/FeatureBuilder.h"
#include "Layout/LayoutGroup.h"
#include "Layout/LayoutStrategy.h"
#include "Map/MapOrganizer.h"
#include "Model/FileInfoTable.h"
#include "Model/InboxSortResult.h"
#include "Model/CanvasPort.h"
#include "Model/CanvasTool.h"
#include "Model/ControllerServices.h"
#include "Model/InboxSortOutcome.h"
#include "Model/FolderWatcher.h"
#include "Model/OrganizeState.h"
#include "Model/BoardOrganizer.h"
#include "Model/BoardSaving.h"
#include "Model/BoardSearch.h"
#include "Model/ConversionJobs.h"
#include "Persistence/BoardRecord.h"
#include "Persistence/BoardSnapshot.h"
#include "Persistence/BoardStore.h"
#include "Persistence/NewFileHandling.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/Debouncer.h"
#include "Runtime/Published.h"
#include "Runtime/TaskToken.h"
#include "Search/SearchFilter.h"
#include "Search/SearchIndex.h"
#include "Search/SemanticIndex.h"
#include "Tools/FileAction.h"
#include "VarnelCore/Model/JobControl.h"

namespace tesselwick {

// The owner of the one open board, on the main thread: it loads the board,
// keeps the views' published state and runs the board's commands. Saving
// (BoardSaving), search (BoardSearch), organizing (BoardOrganizer) and
// conversion jobs (ConversionJobs) are collaborators it owns; their delayed
// and background work shares its lifetime.
//
// Only the application model holds it strongly. Timers, background work, the
// canvas and the views hold it weakly and do nothing once it is gone.
class BoardController : public std::enable_shared_from_this<BoardController> {
    // The tests' way to edit below the commands, defined with the tests.
    friend class BoardControllerTestAccess;

    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double kSaveDelay = BoardSaving::kSaveDelay;
    static constexpr double kCheckpointInterval = BoardSaving::kCheckpointInterval;
    static constexpr double kNoticeDuration = 5;
    static constexpr double kChangeAnimation = 0.6;

    // Loads the board: reads its items (an unreadable board opens empty),
    // removes an empty Inbox from the document and the database, counts, and
    // installs the document's change callback; then opens the source folders,
    // saves the record, starts a rescan of each folder and the watcher. Takes
    // no checkpoint and schedules no save.
    static std::shared_ptr<BoardController> make(BoardRecord record, std::shared_ptr<BoardStore> store,
                                                 ControllerServices services);
    BoardController(Key, BoardRecord record, std::shared_ptr<BoardStore> store, ControllerServices services);
    BoardController(const BoardController&) = delete;
    BoardController& operator=(const BoardController&) = delete;

    // --- State and loading ---
    const std::shared_ptr<BoardStore>& store() const { return store_; }
    // Read-only: every change goes through the controller's commands.
    const BoardDocument& document() const { return document_; }
    const ControllerServices& services() const { return services_; }

    const IDSet& selection() const { return selection_; }
    // Stores the set; tells the canvas only when it differs from the old one.
    void setSelection(IDSet selection);

    // The views' requests: a tool, the history or rules panel, a failure seen.
    void chooseTool(CanvasTool choice) { tool.set(choice); }
    void openHistory() { showHistory.set(true); }
    void openAISortRules() { showAISortRules.set(true); }
    // Clears a failed organize's message; any other state stays.
    void acknowledgeOrganizeFailure() { organizer_.acknowledgeFailure(); }

    // The view's camera, stored with the record at the next save.
    void setCamera(const Camera& camera);

    // Set by the canvas when it is made; held weakly.
    void setCanvas(std::weak_ptr<CanvasPort> canvas) { canvas_ = std::move(canvas); }
    std::shared_ptr<CanvasPort> canvas() const { return canvas_.lock(); }

    const IDSet& knownGroups() const { return knownGroups_; }
    // Whether any item in the row role lies directly in the region, as the
    // document's isRowsGroup tells, without a walk over the region's members.
    bool holdsRows(const UUID& region) const { return rowsByParent_.contains(region); }
    FileInfoTable::ByPath infoByPath() const { return fileInfos_.byPath(); }
    const FileInfoTable& fileInfos() const { return fileInfos_; }
    const std::optional<IDSet>& highlight() const { return search_.highlight(); }
    const std::shared_ptr<CancelFlag>& cancelFlag() const { return organizer_.cancelFlag(); }
    const std::shared_ptr<CancelFlag>& semanticFlag() const { return search_.semanticFlag(); }
    bool savesSuspended() const { return saving_.isHeld(); }
    double lastCheckpoint() const { return saving_.lastCheckpoint(); }

    // Before another board opens or this one is deleted: keeps a pending
    // preview, takes a checkpoint, saves, and stops the background work.
    // The controller stays usable afterwards.
    void close();
    // After this the controller writes nothing to the store: for a board being
    // deleted, whose record a late save would otherwise bring back.
    void detachFromStore() { saving_.detach(); }
    bool isDetachedFromStore() const { return saving_.isDetached(); }

    // --- Organizing (BoardOrganizer) ---
    BoardOrganizer& organizer() { return organizer_; }
    // Accepts a pending organize preview: back to idle, saves released and
    // scheduled. Every board-editing command runs it first.
    void keepPreview() { organizer_.keepPreview(); }
    void enterPreview(std::string message) { organizer_.enterPreview(std::move(message)); }
    void revertPreview() { organizer_.revertPreview(); }
    void cancelOrganize() { organizer_.cancel(); }
    void organize(LayoutStrategy strategy) { organizer_.organize(strategy); }
    void arrangeForGuide() { organizer_.arrangeForGuide(); }
    std::vector<UUID> layoutScope() const { return organizer_.layoutScope(); }
    void sortInbox(bool automatic, InboxSortDone done = {}) { organizer_.sortInbox(automatic, std::move(done)); }
    std::map<UUID, std::vector<SharedFileRef>> inboxCandidates() const { return organizer_.inboxCandidates(); }
    void renameWithAI(const UUID& region) { organizer_.renameWithAI(region); }

    // --- Saving and history (BoardSaving) ---
    void scheduleSave() { saving_.schedule(); }
    void flushSave() { saving_.flush(); }
    void checkpoint(const std::string& label, const std::string& author) { saving_.checkpoint(label, author); }
    // checkpoint in two steps around an edit, which runs while the store
    // keeps the arrangement taken before it.
    void beginCheckpoint(const std::string& label, const std::string& author) {
        saving_.beginCheckpoint(label, author);
    }
    void finishCheckpoint() { saving_.finishCheckpoint(); }
    // Brings a snapshot's arrangement back as one undoable edit, after a
    // checkpoint. False, with nothing changed, when it cannot be read.
    bool restore(const BoardSnapshot& snapshot, const std::string& author);
    // Undoes the newest edit. A pending preview is dropped first (its layout
    // is that edit); the save comes from the undo's own change.
    void undo();
    void redo();
    // Blank names are ignored; surrounding blanks are dropped. Stored at once.
    void rename(const std::string& name);
    // Stores the settings at once; on failure says so in the notice, keeps
    // the old ones and returns false.
    bool saveAISortRules(const AISortingSettings& settings);

    // --- Notices and selection edits ---
    // Shows `text`, cleared after kNoticeDuration unless another text replaced
    // it; `files` are what it offers to reveal.
    void show(const std::string& notice, std::vector<std::string> files = {});
    // Shows `text` as above, as the notice of something that failed or could not be done.
    void showFailure(const std::string& text, std::vector<std::string> files = {});
    // A modal alert: "<title> didn’t finish" with the error's description.
    void report(const std::exception& error, const std::string& title);
    // One named undoable edit.
    void perform(const std::string& name, const BoardDocument::EditBody& change);

    // --- Live gestures: the canvas's drags, one undo entry each ---
    void beginGesture() { document_.beginGesture(); }
    // Applies at once; no undo entry of its own.
    void live(const BoardDocument::EditBody& body) { document_.live(body); }
    Edit endGesture(const std::string& name) { return document_.endGesture(name); }
    void cancelGesture() { document_.cancelGesture(); }
    // Separates overlapping top-level groups; true when anything moved.
    bool tidyRegionSpacing() { return document_.tidyRegionSpacing(); }
    void align(Alignment alignment);
    void distribute(DistributeAxis axis);
    void bringToFront();

    // --- Source folders and rescans ---
    static constexpr std::int64_t kScanLimit = 20000;  // files per folder and scan
    static constexpr double kWatcherLatency = 0.6;

    // A rescan in flight: `token` drops its result on the main loop, `flag`
    // stops its scanner early.
    struct RescanTicket {
        std::shared_ptr<TaskToken> token;
        std::shared_ptr<CancelFlag> flag;
    };

    // Adds each folder not on the board yet and scans it, fitting the view to
    // the result. Saves the record and restarts the watcher even when every
    // folder was already there.
    void addSources(const std::vector<std::string>& paths, bool includeSubfolders);
    // The cached attributes of the card's file; none without a path or entry.
    std::optional<FileInfo> info(const CanvasItem& item) const;
    // Scans the folder in the background and applies the result; a newer
    // rescan of the same folder drops this one's result.
    void rescan(const UUID& id, bool thenFit);
    // Takes the folder and its cards off the board; ends its access unless
    // another source folder lies inside it or contains it.
    void removeSource(const UUID& id);
    // Asks the user to choose the folder again and reconnects the source to it.
    void grantAccess(const UUID& id);
    void setIncludeSubfolders(const UUID& id, bool on);
    void setNewFileHandling(NewFileHandling handling);

    const std::map<UUID, std::string>& resolvedSourceURLs() const { return resolvedSourceURLs_; }
    const std::map<UUID, RescanTicket>& rescanTasks() const { return rescanTasks_; }
    const FolderWatcher* watcher() const { return watcher_.get(); }
    // How often new files asked for an automatic Inbox sort.
    std::int64_t automaticInboxSortRequests() const { return organizer_.automaticInboxSortRequests(); }

    // --- Applying scans and card sizes ---
    // The size the card's file calls for; none for a card that is not a file,
    // has no path or nothing cached.
    std::optional<Size> expectedCardSize(const CanvasItem& item) const;
    // Each id's expected size, else its current size; ids without an item are left out.
    std::unordered_map<UUID, Size> cardSizes(const std::vector<UUID>& ids) const;

    // --- Regions, collapse and colour ---
    static constexpr double kGroupPadding = 32;
    static constexpr double kGroupHeader = 40;

    // A pinch toggling one region: the edit already applied, not yet recorded.
    struct Pinching {
        UUID regionID;
        Edit edit;
        bool opening = false;
    };

    // Puts the selection's top-level items (connectors excepted) into a new
    // region, then selects it and starts editing its title.
    void groupSelection();
    // Expands the groups and Inboxes among the ids (the selection when none)
    // when all are collapsed, else collapses the open ones. Rows never toggle.
    void toggleCollapse(const std::optional<IDSet>& ids = std::nullopt);
    // Toggles the region at once, without an undo entry, for the canvas to
    // scrub. False while another pinch runs or when nothing would change.
    bool beginInteractiveToggle(const UUID& id);
    // `progress` from 0 at the start to 1 when complete.
    void updateInteractiveToggle(double progress);
    // Kept: the toggle becomes one undo entry. Abandoned: the board goes back
    // once the animation has run back.
    void finishInteractiveToggle(bool keep);
    const std::optional<Pinching>& pinching() const { return pinching_; }
    // Removes the selected notes, labels, connectors, regions and loose file
    // cards; rows first, as their own undo entry. Beeps when nothing can go.
    void deleteSelection();
    // Recolours the notes, regions and labels among the ids (the selection when none).
    void setColor(CanvasColor color, const std::optional<IDSet>& ids = std::nullopt);

    // --- Files ---
    static constexpr std::size_t kListedTrashFailures = 10;

    // The paths of the file cards among the ids, in id order.
    std::vector<std::string> fileURLs(const IDSet& ids) const;
    // Opens each file in its default application; files no application opens
    // are named in a notice that offers to reveal them.
    void open(const IDSet& ids);
    // Shows the files the notice names in the file manager.
    void revealNoticeFiles();
    // After the user confirms, moves the cards' files to the trash and takes
    // those cards off the board for good; the others stay and are listed.
    void moveToTrash(const IDSet& ids);
    // New loose cards for the files not on the board yet, packed in columns
    // whose first card's corner is `point`; selects them with the cards
    // already there.
    void addFiles(const std::vector<std::string>& paths, Point point);

    // --- Groups and rows ---
    enum class RowPlan { oneRow, byKind, byMonth };
    // "One Row", "Rows by Kind", "Rows by Month": the undo entry's name.
    static std::string_view title(RowPlan plan);

    // The top-level groups but the Inbox, in reading order.
    std::vector<CanvasItem> groups() const;
    // Selects the item and zooms the canvas to it.
    void showGroup(const UUID& id);
    void focusInbox();
    // Repacks a grid group's cards in the order; anything else gets a notice.
    void sortGroup(const UUID& id, GroupSort sort);
    // Protects a group or row from AI sorting (true) or allows it again.
    void setAISortingExcluded(bool on, const UUID& id);
    // Turns the group's file cards into labelled rows, after a checkpoint.
    void arrangeRows(const UUID& id, RowPlan plan);
    // Adds an empty row "New Row" and starts editing its title.
    void addRow(const UUID& id);
    void flattenRows(const UUID& id);

    // The group edits of the agent's tools, each one undoable edit under
    // `name`, after a pending preview is kept.
    Edit moveCards(const std::vector<UUID>& ids, const UUID& target, std::string name);
    // The new group's id; none when no id names a card that can be grouped.
    std::optional<UUID> makeGroup(std::string title, const std::vector<UUID>& ids,
                                  std::optional<CanvasColor> color, std::string name);
    Edit reorderCards(const UUID& region, const std::vector<UUID>& leading, std::string name);
    Edit arrangeGroups(const std::vector<UUID>& leading, std::optional<int> perRow, std::string name);
    Edit arrangeRows(const UUID& group, const std::vector<BoardDocument::RowPlan>& rows, std::string name);

    // --- Search (BoardSearch) ---
    static constexpr double kIndexDelay = BoardSearch::kIndexDelay;
    static constexpr double kContentSearchDelay = BoardSearch::kContentSearchDelay;
    static constexpr double kRelatedDelay = BoardSearch::kRelatedDelay;
    static constexpr std::size_t kResultLimit = BoardSearch::kResultLimit;
    static constexpr std::size_t kMeaningBatch = BoardSearch::kMeaningBatch;

    BoardSearch& search() { return search_; }
    const BoardSearch& search() const { return search_; }
    void setSearchText(std::string text) { search_.setSearchText(std::move(text)); }
    void setFilter(SearchFilter value) { search_.setFilter(std::move(value)); }
    void searchWithin(const UUID& id) { search_.searchWithin(id); }
    void clearSearchScope() { search_.clearSearchScope(); }
    void findSimilar(const UUID& id) { search_.findSimilar(id); }
    void clearSimilar() { search_.clearSimilar(); }
    const SearchIndex& searchIndex() const { return search_.index(); }
    const SemanticIndex& semantic() const { return search_.semantic(); }
    const std::unordered_map<UUID, std::string>& contents() const { return search_.contents(); }
    const std::map<UUID, Date>& indexedStamp() const { return search_.indexedStamp(); }
    const IDSet& scopeMembers() const { return search_.scopeMembers(); }
    const Debouncer& relatedTask() const { return search_.relatedTask(); }
    std::vector<FileRef> currentFileRefs() const { return search_.currentFileRefs(); }
    bool inScope(const UUID& id) const { return search_.inScope(id); }

    // --- Conversion jobs (ConversionJobs) and agent operations (+Agents.cpp) ---
    using ToolJob = ConversionJobs::ToolJob;
    using JobEnd = ConversionJobs::JobEnd;

    ConversionJobs& conversions() { return conversions_; }
    bool run(const FileAction& action, const std::vector<UUID>& ids,
             const std::optional<std::string>& destination, JobEnd onEnd = {}) {
        return conversions_.run(action, ids, destination, std::move(onEnd));
    }
    static bool isPermissionError(const std::exception_ptr& error) { return ConversionJobs::isPermissionError(error); }

    enum class AgentMatch { name, contents, meaning };
    // Each answers once, on the main loop; once the controller is gone the
    // completion is dropped uncalled.
    // Files by name, then contents, then meaning, each listed once, at most `limit`.
    void agentSearch(std::string query, std::set<AgentMatch> kinds, std::optional<UUID> within, int limit,
                     std::function<void(std::vector<std::pair<UUID, AgentMatch>>)> completion);
    // Files that look like the card's file; none when it has not been read for meaning.
    std::optional<std::vector<UUID>> agentSimilar(const UUID& id, int limit) const;
    // Sorts the Inbox automatically and answers with one sentence about it.
    void agentSortInbox(std::function<void(std::string)> completion);
    // Converts the cards' files to `format` and answers with the sorted paths
    // of the cards its job placed; empty at once when no job starts.
    void agentConvert(std::vector<UUID> ids, std::string format,
                      std::function<void(std::vector<std::string>)> completion);

private:
    struct AgentSearchRun;
    // Turns one conversion step's files into cards beside the card; returns the placed ids.
    std::vector<UUID> addConverted(const std::vector<std::filesystem::path>& urls, const UUID& beside);
    // Hands `value` to `completion` on the main loop while the controller lives.
    template <typename Value>
    void answer(std::function<void(Value)> completion, Value value) const;
    void offerHits(AgentSearchRun& search, const std::vector<UUID>& ids, AgentMatch kind) const;
    void searchContents(const std::shared_ptr<AgentSearchRun>& search);
    void searchMeaning(const std::shared_ptr<AgentSearchRun>& search);
    void finishSearch(AgentSearchRun& search) const;
    void showNotice(const std::string& text, std::vector<std::string> files, bool failed);

    void load();
    void documentChanged(const ChangeNotice& notice);
    IDSet regionIDs() const;
    // Keeps the rows' parents in step with the item now under the id.
    void followRow(const UUID& id, const CanvasItem* item);
    void saveRecord(const BoardRecord& record) { saving_.saveRecord(record); }

    // Source folders, rescans and the watcher.
    const SourceFolder* findSource(const UUID& id) const;
    // Writes the record, dropping any error.
    void saveRecordQuietly();
    // The status line and the folder it speaks of.
    void setScanStatus(std::optional<std::string> text, std::optional<UUID> folder);
    void openLocations();
    void restartWatcher();
    void filesChanged(const std::vector<std::string>& paths);
    // Takes the scanned attributes out of `result`, which is read once.
    void applyScan(FolderScanner::Result& result, const SourceFolder& source, bool thenFit);
    // Drops this folder's cached entries whose cards belong to it.
    void clearCachedInfo(const SourceFolder& source);
    void normalizeCardSizes();
    // The edit's changes whose items still stand as the edit left them: what
    // a late record or revert of a pinch may touch.
    Edit standingPart(const Edit& edit) const;
    void revertPinch(const Edit& edit);
    void animateNextChange();
    std::vector<BoardDocument::RowPlan> rowPlans(const std::vector<UUID>& cards, RowPlan plan) const;
    SecurityScope& securityScope();
    std::shared_ptr<const FileInfoReader> fileInfoReader() const;
    void rebuildSearchIndexSoon() { search_.rebuildSoon(); }
    BoardSearch::Hooks searchHooks();
    ConversionJobs::Hooks conversionHooks();
    BoardOrganizer::Hooks organizerHooks();
    // The source folders whose locations are known, for content searches.
    std::vector<std::string> contentFolders() const;
    // The "analyzeContents" setting; on without settings.
    bool analyzeContents() const;

    ControllerServices services_;
    std::shared_ptr<BoardStore> store_;
    BoardDocument document_;

public:
    // Published state: views observe it; the commands keep it.
    Published<BoardRecord> record;
    Published<CanvasTool> tool{CanvasTool::select};
    Published<bool> showAISortRules{false};
    Published<bool> showHistory{false};
    Published<std::optional<std::string>> scanStatus;
    Published<IDSet> needsAccess;
    Published<std::int64_t> groupsRevision{0};
    Published<bool> isEmpty{true};
    Published<std::int64_t> inboxCount{0};
    Published<std::optional<std::string>> notice;
    // Whether the notice tells of a failure; set before the notice it goes with.
    Published<bool> noticeFailed{false};
    // The files the notice offers to reveal; set before the notice it goes with.
    Published<std::vector<std::string>> noticeFiles;

private:
    IDSet selection_;
    IDSet knownGroups_;
    // Each item in the row role and its parent; how many rows each parent holds.
    std::unordered_map<UUID, std::optional<UUID>> rowParents_;
    std::unordered_map<UUID, std::size_t> rowsByParent_;
    FileInfoTable fileInfos_;  // infoByPath, also by file card
    std::weak_ptr<CanvasPort> canvas_;
    std::unique_ptr<FolderWatcher> watcher_;
    std::map<UUID, RescanTicket> rescanTasks_;
    std::optional<UUID> scanStatusFolder_;
    std::map<UUID, std::string> resolvedSourceURLs_;
    std::optional<Pinching> pinching_;
    // Used when the services bring no security scope.
    std::shared_ptr<SecurityScope> ownSecurityScope_;
    // Built after the document, the record and the file table they read.
    BoardSaving saving_;
    BoardSearch search_;
    ConversionJobs conversions_;
    BoardOrganizer organizer_;

public:
    // The collaborators' published state, for the views that observe the board.
    Published<std::optional<UUID>>& searchScope = search_.searchScope;
    Published<std::string>& searchText = search_.searchText;
    Published<std::vector<UUID>>& searchResults = search_.searchResults;
    Published<std::vector<UUID>>& contentMatches = search_.contentMatches;
    Published<std::vector<UUID>>& relatedMatches = search_.relatedMatches;
    Published<std::vector<std::string>>& relatedTerms = search_.relatedTerms;
    Published<std::optional<UUID>>& similarSource = search_.similarSource;
    Published<std::optional<std::string>>& indexingStatus = search_.indexingStatus;
    Published<std::int64_t>& fileSetRevision = search_.fileSetRevision;
    Published<std::vector<std::string>>& availableTags = search_.availableTags;
    Published<SearchFilter>& filter = search_.filter;
    Published<std::int64_t>& historyRevision = saving_.historyRevision;
    Published<std::optional<ToolJob>>& toolJob = conversions_.toolJob;
    Published<OrganizeState>& organizeState = organizer_.organizeState;
};

// "name", "contents", "meaning".
std::string text(BoardController::AgentMatch match);
std::optional<BoardController::AgentMatch> parseAgentMatch(std::string_view text);

}  // namespace tesselwick
