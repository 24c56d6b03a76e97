#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AI/ClusterSample.h"
#include "AI/ClusterSuggestion.h"
#include "Canvas/BoardDocument.h"
#include "Layout/FileRef.h"
#include "Layout/LayoutGroup.h"
#include "Layout/LayoutStrategy.h"
#include "Map/MapOrganizer.h"
#include "Model/CanvasPort.h"
#include "Model/ControllerServices.h"
#include "Model/FileInfoTable.h"
#include "Model/InboxSortOutcome.h"
#include "Model/InboxSortResult.h"
#include "Model/OrganizeState.h"
#include "Persistence/BoardRecord.h"
#include "Persistence/BoardStore.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/Published.h"
#include "Runtime/TaskToken.h"

namespace tesselwick {

// A namer's answer, `count` entries, each checked like any suggested group name.
ClusterSuggestions checkedSuggestions(const ClusterSuggestions& answer, std::size_t count);

// Rearranges the board: "Lay Out By", organizing by map, Inbox sorting and
// naming a group with AI. A layout is shown as a preview, during which the
// saves are held, until it is kept or reverted.
class BoardOrganizer {
public:
    // What the organizer asks of its owner.
    struct Hooks {
        std::function<void(const std::string& label, const std::string& author)> checkpoint;
        std::function<void()> scheduleSave;
        std::function<void()> flushSave;
        std::function<bool()> savePending;
        // Holds or releases the saves while a preview waits.
        std::function<void(bool)> holdSaves;
        std::function<void(std::string)> show;
        std::function<void(std::string)> showFailure;  // a notice of what failed or could not be done
        std::function<std::shared_ptr<CanvasPort>()> canvas;
        std::function<void()> animateNextChange;
        std::function<std::unordered_map<UUID, Size>(const std::vector<UUID>&)> cardSizes;
        std::function<bool()> analyzeContents;
    };

    BoardOrganizer(BoardDocument& document, const IDSet& selection, const FileInfoTable& fileInfos,
                   const Published<BoardRecord>& record, std::shared_ptr<BoardStore> store,
                   const ControllerServices& services, Hooks hooks);
    BoardOrganizer(const BoardOrganizer&) = delete;
    BoardOrganizer& operator=(const BoardOrganizer&) = delete;

    // The handle background work and namers hold; it must share the owner's
    // lifetime, so nothing lands once the owner is gone.
    void setSelf(std::weak_ptr<BoardOrganizer> self) { self_ = std::move(self); }

    const std::shared_ptr<CancelFlag>& cancelFlag() const { return cancelFlag_; }
    // How often new files asked for an automatic Inbox sort.
    std::int64_t automaticInboxSortRequests() const { return automaticInboxSorts_; }

    // Accepts a pending preview: back to idle, saves released and scheduled.
    void keepPreview();
    // Shows a layout just applied as a preview; saves are held until it is
    // kept or reverted.
    void enterPreview(std::string message);
    // Undoes the pending preview's own edit and releases the saves.
    void revertPreview();
    // An undo drops the pending preview: its layout is the edit undone.
    void dropPreview();
    // Clears a failed organize's message; any other state stays.
    void acknowledgeFailure();
    // Stops a running organize or Inbox sort and returns to idle. The saves
    // hold is left as it is.
    void cancel();
    // Stops the background work for good, telling a waiting Inbox sort's caller.
    void stop();

    // Lays the files in scope out by the strategy, as a preview; or fails, or
    // tells why nothing was done.
    void organize(LayoutStrategy strategy);
    // The welcome guide's "Arrange": every file card outside the regions the
    // user made and every card in the Inbox laid out by type, as one edit,
    // whatever is selected.
    void arrangeForGuide();
    // The file cards "Lay Out By" acts on: two or more selected ones, else
    // every card outside the regions the user made.
    std::vector<UUID> layoutScope() const;
    // Files the Inbox by the rules, into the groups its files resemble and
    // into new groups; a manual result is a preview, an automatic one is
    // applied and told in a notice. `done` learns how this sort ended: at
    // once when none started, else when it finishes, fails or is stopped.
    void sortInbox(bool automatic, InboxSortDone done = {});
    // What an Inbox sort may file into: the open, unprotected groups other
    // than the Inbox with direct file cards, each with the references of
    // its first 40 such cards by id whose attributes are known.
    std::map<UUID, std::vector<SharedFileRef>> inboxCandidates() const;
    // Asks the group namer for the region's name; the answer comes later as
    // one undoable edit and a notice.
    void renameWithAI(const UUID& region);

    MapOrganizer mapOrganizer() const;

    Published<OrganizeState> organizeState;

private:
    std::vector<FileRef> fileRefs(const std::vector<UUID>& ids) const;
    // Every file card of the board outside the regions the user made.
    std::vector<UUID> boardScope() const;
    // Accepts a preview and takes the checkpoint before a layout; false while one runs.
    bool beginOrganizing(LayoutStrategy strategy);
    // Lays out the scope's files by a strategy other than similarity.
    void layOut(LayoutStrategy strategy, const std::vector<UUID>& scope);
    void applyLayout(const std::vector<LayoutGroup>& groups, const std::string& name,
                     const std::vector<std::optional<std::string>>& subtitles, std::string message,
                     const BoardDocument::Assignments& assignments);
    // As above, with the members' card sizes already known.
    void applyLayout(const std::vector<LayoutGroup>& groups, const std::unordered_map<UUID, Size>& sizes,
                     const std::string& name, const std::vector<std::optional<std::string>>& subtitles,
                     std::string message, const BoardDocument::Assignments& assignments);
    IDSet ruleDestinations() const;
    // What an organize's background work hands back to the main loop.
    using OrganizeStep = std::function<void(BoardOrganizer&, const std::shared_ptr<TaskToken>&)>;
    // Runs `work` as the organize task on the user-initiated workers. Its next
    // step, or the state its error leads to, comes back on the main loop
    // unless the task was cancelled or the owner is gone.
    void runOrganizeWork(std::function<OrganizeStep(const CancelFlag&)> work);
    void applyAIName(const UUID& region, const ClusterSuggestion& suggestion);
    struct MapResult;
    void finishMap(std::shared_ptr<MapResult> result, const std::shared_ptr<TaskToken>& token);
    void nameMapGroups(std::shared_ptr<MapResult> result, const std::shared_ptr<TaskToken>& token);
    void applyMap(const MapResult& result);
    std::vector<ClusterSample> samples(const std::vector<std::pair<std::string, std::vector<UUID>>>& groups,
                                       const std::unordered_map<UUID, std::string>& snippets, bool naming) const;
    std::vector<UUID> eligibleInboxFiles() const;
    void nameInboxGroups(InboxSortResult result, std::size_t total, bool automatic,
                         const std::shared_ptr<TaskToken>& token);
    void finishInboxSort(InboxSortResult result, std::size_t total, bool automatic);
    void endInboxSort(InboxSortOutcome outcome);
    void organizeByMap(const std::vector<FileRef>& files);
    void runSimilarity(const std::vector<FileRef>& files, const BoardDocument::Assignments& assignments);

    BoardDocument& document_;
    const IDSet& selection_;
    const FileInfoTable& fileInfos_;
    const Published<BoardRecord>& record_;
    std::shared_ptr<BoardStore> store_;
    const ControllerServices& services_;
    Hooks hooks_;
    std::weak_ptr<BoardOrganizer> self_;
    std::int64_t automaticInboxSorts_ = 0;
    std::shared_ptr<TaskToken> organizeTask_;
    std::shared_ptr<CancelFlag> cancelFlag_ = std::make_shared<CancelFlag>();
    std::optional<Edit> previewEdit_;  // the undo entry the pending preview made
    InboxSortDone inboxSortDone_;      // the running Inbox sort's caller
};

}  // namespace tesselwick
