/*
 * Turns a layout request into one document edit shown as a preview. organize and arrangeForGuide
 * pick the cards, beginOrganizing accepts an older preview and takes a checkpoint, and the cards
 * are then grouped by attribute in layOut or by rules and similarity in organizeByMap. applyLayout
 * places the groups, remembers the edit in previewEdit_ and holds the saves, which keepPreview,
 * revertPreview or dropPreview release. Slow work goes through runOrganizeWork, which changes the
 * organizer's state only from steps posted to the main loop.
 */
#include <algorithm>
#include <unordered_set>

#include "AI/AISortingRules.h"
#include "Layout/CardSizing.h"
#include "Layout/GroupLayout.h"
#include "Layout/Grouping.h"
#include "Model/BoardOrganizer.h"
#include "Model/OrganizeTexts.h"
#include "Runtime/CancellationError.h"

namespace tesselwick {

namespace {

// Similarity gives no groups here, because organize sends that strategy to organizeByMap before
// layOut is reached.
std::vector<LayoutGroup> grouped(LayoutStrategy strategy, const std::vector<FileRef>& files, Date now,
                                 const Calendar& calendar, const std::vector<SourceFolder>& sources) {
    switch (strategy) {
        case LayoutStrategy::type: return Grouping::byType(files);
        case LayoutStrategy::dateModified: return Grouping::byDateModified(files, now, calendar);
        case LayoutStrategy::folder: return Grouping::byFolder(files);
        case LayoutStrategy::project: return Grouping::byProject(files, sources);
        case LayoutStrategy::similarity: break;
    }
    return {};
}

std::vector<UUID> allMembers(const std::vector<LayoutGroup>& groups) {
    std::vector<UUID> members;
    for (const LayoutGroup& group : groups) members.insert(members.end(), group.members.begin(), group.members.end());
    return members;
}

}  // namespace

BoardOrganizer::BoardOrganizer(BoardDocument& document, const IDSet& selection, const FileInfoTable& fileInfos,
                               const Published<BoardRecord>& record, std::shared_ptr<BoardStore> store,
                               const ControllerServices& services, Hooks hooks)
    : document_(document),
      selection_(selection),
      fileInfos_(fileInfos),
      record_(record),
      store_(std::move(store)),
      services_(services),
      hooks_(std::move(hooks)) {}

// The hold is released before the save is scheduled, so that the save is not asked for while saves
// are still held. Does nothing unless a preview is showing, so callers can use it before each new
// edit.
void BoardOrganizer::keepPreview() {
    if (!organizeState.get().isPreview()) return;
    organizeState.set(OrganizeState::idle());
    hooks_.holdSaves(false);
    hooks_.scheduleSave();
}

void BoardOrganizer::enterPreview(std::string message) {
    hooks_.holdSaves(true);
    organizeState.set(OrganizeState::preview(std::move(message)));
}

// Leaves the document alone and, unlike keepPreview and revertPreview, does not schedule a save
// itself.
void BoardOrganizer::dropPreview() {
    if (!organizeState.get().isPreview()) return;
    organizeState.set(OrganizeState::idle());
    hooks_.holdSaves(false);
    previewEdit_.reset();
}

void BoardOrganizer::acknowledgeFailure() {
    if (organizeState.get().kind == OrganizeState::Kind::failed) organizeState.set(OrganizeState::idle());
}

// Two signals are needed: the flag tells the running work to stop, while the token makes the main
// loop drop a step that was already posted.
void BoardOrganizer::cancel() {
    cancelFlag_->cancel();
    if (organizeTask_) organizeTask_->cancel();
    organizeState.set(OrganizeState::idle());
    endInboxSort({});
}

// Sends the same signals as cancel but leaves organizeState as it is.
void BoardOrganizer::stop() {
    if (organizeTask_) organizeTask_->cancel();
    cancelFlag_->cancel();
    endInboxSort({});
}

void BoardOrganizer::organize(LayoutStrategy strategy) {
    // This case leaves before beginOrganizing, so no preview is accepted and no checkpoint is
    // taken here.
    if (strategy == LayoutStrategy::similarity && record_.get().aiSorting.onlyInbox) {
        sortInbox(false);
        return;
    }
    if (!beginOrganizing(strategy)) return;
    if (strategy == LayoutStrategy::similarity) {
        organizeByMap(fileRefs(document_.aiLayoutScope(selection_)));
        return;
    }
    layOut(strategy, layoutScope());
}

void BoardOrganizer::arrangeForGuide() {
    // "Sort every card by kind": right after a folder's subfolders come in,
    // their files wait in the Inbox, which "Lay Out By" leaves alone, so the
    // guide takes them along with the rest.
    if (!beginOrganizing(LayoutStrategy::type)) return;
    std::vector<UUID> scope = boardScope();
    // Guards against duplicates: an Inbox file that boardScope already returned must not be laid
    // out twice.
    const std::unordered_set<UUID> taken(scope.begin(), scope.end());
    for (const UUID& id : document_.inboxFiles())
        if (!taken.contains(id)) scope.push_back(id);
    layOut(LayoutStrategy::type, scope);
}

bool BoardOrganizer::beginOrganizing(LayoutStrategy strategy) {
    // An older preview must be settled first, because applyLayout will overwrite previewEdit_ and
    // the older edit could then no longer be reverted.
    keepPreview();
    if (organizeState.get().isRunning()) return false;
    // Taken before the scope is known, so a failing command leaves one too.
    hooks_.checkpoint(std::string(OrganizeTexts::beforeLayOutBy) + std::string(displayName(strategy)),
                      std::string(OrganizeTexts::you));
    return true;
}

void BoardOrganizer::layOut(LayoutStrategy strategy, const std::vector<UUID>& scope) {
    std::string display(displayName(strategy));
    std::vector<FileRef> files = fileRefs(scope);
    // Counted after fileRefs has dropped cards without a path or known attributes. With three
    // cards in scope and two of them unknown, one file is left and the layout fails.
    if (files.size() < 2) {
        organizeState.set(OrganizeState::failed(std::string(OrganizeTexts::needTwoFiles)));
        return;
    }
    std::vector<LayoutGroup> groups =
        grouped(strategy, files, services_.loop->date(), services_.calendar, record_.get().sources);
    std::string message = OrganizeTexts::arranged(files.size(), display, groups.size());
    // Every file in scope is a file card with cached attributes: its card size is theirs.
    std::unordered_map<UUID, Size> sizes;
    sizes.reserve(files.size());
    for (const FileRef& file : files) sizes.insert_or_assign(file.id, CardSizing::size(file.info));
    applyLayout(groups, sizes, std::string(OrganizeTexts::layoutBy) + display, {}, std::move(message), {});
}

std::vector<UUID> BoardOrganizer::layoutScope() const {
    std::vector<UUID> selected;
    for (const UUID& id : selection_) {
        const CanvasItem* item = document_.find(id);
        if (item && item->kind == ItemKind::file) selected.push_back(id);
    }
    // Regions and other items in the selection do not count. One file selected together with two
    // regions gives a size of 1, so the whole board scope is used instead.
    if (selected.size() >= 2) return selected;
    return boardScope();
}

// Walks up from each file card and drops it at the first region that is not generated. A file in
// generated region A, itself inside a user's region B, passes A at step 0 and is excluded by B at
// step 1.
std::vector<UUID> BoardOrganizer::boardScope() const {
    std::vector<UUID> scope;
    for (const auto& [id, item] : document_.items()) {
        if (item.kind != ItemKind::file) continue;
        bool inScope = true;
        std::optional<UUID> parent = item.parentID;
        // A chain longer than the nesting limit counts as generated all the way up.
        for (int step = 0; parent && step < BoardDocument::kMaxNestingDepth; ++step) {
            const CanvasItem* region = document_.find(*parent);
            // A parent id that no longer resolves ends the walk, and the card stays in scope.
            if (!region) break;
            if (!region->isGenerated) {
                inScope = false;
                break;
            }
            parent = region->parentID;
        }
        if (inScope) scope.push_back(id);
    }
    return scope;
}

// Keeps the order of the ids but may return fewer entries: items that are gone, have no path or
// have no known attributes are skipped without notice.
std::vector<FileRef> BoardOrganizer::fileRefs(const std::vector<UUID>& ids) const {
    std::vector<FileRef> files;
    files.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (!item || !item->path) continue;
        if (const FileInfo* info = fileInfos_.find(*item->path)) files.emplace_back(id, *info);
    }
    return files;
}

// Rules without a destination add nothing, and several rules sharing one destination give a single
// entry.
IDSet BoardOrganizer::ruleDestinations() const {
    IDSet destinations;
    for (const AISortRule& rule : record_.get().aiSorting.rules) {
        if (rule.destination) destinations.insert(*rule.destination);
    }
    return destinations;
}

void BoardOrganizer::organizeByMap(const std::vector<FileRef>& files) {
    AISortingRules::Plan plan = AISortingRules::plan(files, record_.get().aiSorting.rules, document_);
    std::unordered_set<UUID> inDestinations;
    for (const UUID& destination : ruleDestinations()) {
        for (const UUID& id : document_.descendants(destination)) inDestinations.insert(id);
    }
    // Files already inside a rule's group are only ever moved by a rule.
    std::erase_if(plan.remaining, [&](const FileRef& file) { return inDestinations.contains(file.id); });
    // Similarity needs at least two files to compare. With one file remaining and three
    // assignments, only the three are applied, with no groups, and the remaining file is left out
    // of the layout.
    if (plan.remaining.size() > 1) {
        runSimilarity(plan.remaining, plan.assignments);
    } else if (!plan.assignments.empty()) {
        applyLayout({}, std::string(OrganizeTexts::sortWithRules), {},
                    OrganizeTexts::filedByRules(plan.assignments.size()), plan.assignments);
    } else {
        hooks_.show(std::string(OrganizeTexts::nothingToSort));
    }
}

// For callers that do not know the card sizes: asks the owner for those of all group members, then
// continues in the overload below.
void BoardOrganizer::applyLayout(const std::vector<LayoutGroup>& groups, const std::string& name,
                                  const std::vector<std::optional<std::string>>& subtitles, std::string message,
                                  const BoardDocument::Assignments& assignments) {
    applyLayout(groups, hooks_.cardSizes(allMembers(groups)), name, subtitles, std::move(message), assignments);
}

void BoardOrganizer::applyLayout(const std::vector<LayoutGroup>& groups, const std::unordered_map<UUID, Size>& sizes,
                                  const std::string& name, const std::vector<std::optional<std::string>>& subtitles,
                                  std::string message, const BoardDocument::Assignments& assignments) {
    if (services_.guide) services_.guide->record(GuideStep::arrange);
    std::vector<UUID> members = allMembers(groups);
    // The origin depends on the layout's size, so the groups are first measured at 0,0, then the
    // document picks a place for that size, and only then are they laid out for real. Without
    // bounds the size counts as zero.
    std::optional<Rect> bounds = GroupLayout::layoutBounds(groups, sizes, Point{0, 0});
    IDSet scope(members.begin(), members.end());
    Point origin = document_.layoutOrigin(scope, bounds ? bounds->size : Size{0, 0});
    LayoutResult result = GroupLayout::layout(groups, sizes, origin);
    // Subtitles match regions by position, and the shorter list ends the loop: two subtitles for
    // three regions leave the third region's subtitle as the layout made it.
    for (std::size_t j = 0; j < result.regions.size() && j < subtitles.size(); ++j) {
        result.regions[j].subtitle = subtitles[j];
    }
    hooks_.animateNextChange();
    IDSet preserving = document_.aiFixedRegions();
    preserving.merge(ruleDestinations());
    // Whatever waits in the save debounce goes out now: the preview holds
    // saves, and a quit during it must lose nothing but the preview.
    if (hooks_.savePending() || !document_.dirty().empty()) hooks_.flushSave();
    Edit edit = document_.applyLayout(result, name, assignments, preserving);
    // An edit that changed nothing is not remembered, so reverting such a preview does not undo an
    // earlier entry.
    previewEdit_ = edit.isEmpty() ? std::nullopt : std::optional(std::move(edit));
    enterPreview(std::move(message));
    if (auto view = hooks_.canvas(); view && result.bounds()) view->zoom(*result.bounds(), true, 1.5);
}

void BoardOrganizer::runOrganizeWork(std::function<OrganizeStep(const CancelFlag&)> work) {
    // The flag is shared by successive runs, so an earlier cancel must be cleared or the new work
    // would see itself as cancelled. A run stopped by cancel still cannot deliver, because its own
    // token stays cancelled.
    cancelFlag_->reset();
    auto token = TaskToken::make();
    organizeTask_ = token;
    std::weak_ptr<BoardOrganizer> weak = self_;
    auto loop = services_.loop;
    auto flag = cancelFlag_;
    // Captures no raw pointer to the organizer, since the job may outlive it on a worker thread.
    auto job = [weak, token, loop, flag, work = std::move(work)] {
        auto post = [&](OrganizeStep step) {
            loop->post([weak, token, step = std::move(step)] {
                // Checked when the step runs on the loop, not when it is posted, so a cancel that
                // arrives in between still takes effect.
                if (auto self = weak.lock(); self && !token->isCancelled()) step(*self, token);
            });
        };
        try {
            OrganizeStep next = work(*flag);
            post([flag, next](BoardOrganizer& self, const std::shared_ptr<TaskToken>& token) {
                if (!flag->isCancelled()) next(self, token);
            });
        } catch (const CancellationError&) {
            // Reached when the work gave up but its token was not cancelled; without this step the
            // state would never leave running.
            post([](BoardOrganizer& self, const auto&) { self.organizeState.set(OrganizeState::idle()); });
        } catch (const std::exception& error) {
            post([description = std::string(error.what())](BoardOrganizer& self, const auto&) {
                self.organizeState.set(OrganizeState::failed(description));
            });
        }
    };
    // Without workers the job runs right here and blocks the caller, yet its result still arrives
    // through the loop, so callers see the same order either way.
    if (services_.workers) {
        services_.workers->run(Workers::Priority::userInitiated, std::move(job));
    } else {
        job();
    }
}

void BoardOrganizer::revertPreview() {
    if (!organizeState.get().isPreview()) return;
    // The state goes idle before the undo, so a dropPreview made in response to that undo returns
    // at its first check.
    organizeState.set(OrganizeState::idle());
    hooks_.holdSaves(false);
    // Only the preview's own entry is undone; after a Ctrl+Z or another
    // recorded edit the newest entry is the user's, and stays.
    const RecordedEdit* newest = document_.newestUndo();
    // If the layout was followed by a user's edit, the newest entry differs from previewEdit_, and
    // both the layout and that edit stay.
    if (previewEdit_ && newest && *newest == *previewEdit_) {
        hooks_.animateNextChange();
        document_.undo();
    }
    previewEdit_.reset();
    // Scheduled even when nothing was undone, because edits made during the preview were held back
    // from saving.
    hooks_.scheduleSave();
}

}  // namespace tesselwick
