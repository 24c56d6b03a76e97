/*
 * Files the Inbox cards into existing groups and forms new groups from those that fit none.
 * sortInbox gathers what it needs from the document, sortInBackground does the comparing on a
 * worker, nameInboxGroups may improve the new groups' names, and finishInboxSort checks the result
 * against the current board and applies it. An automatic sort ends there, while a requested one
 * goes on to a preview. The caller's callback waits in inboxSortDone_ until endInboxSort takes it
 * out and calls it.
 */
#include <algorithm>
#include <utility>

#include "AI/AISortingRules.h"
#include "AI/ClusterNameValidator.h"
#include "Map/InboxSorter.h"
#include "Map/SentenceEmbedder.h"
#include "Map/SimilarityMap.h"
#include "Model/BoardOrganizer.h"
#include "Model/OrganizeTexts.h"
#include "Runtime/CancellationError.h"

namespace tesselwick {

namespace {

// Limits the file cards looked at per group, which bounds the work for very large groups.
constexpr std::size_t kExamplesPerGroup = 40;
constexpr float kInboxTolerance = 0.85f;

// Works only from its arguments and never reads the document, which may change while this runs.
InboxSortResult sortInBackground(const MapOrganizer& organizer, const AISortingRules::Plan& plan,
                                 const std::map<UUID, std::vector<SharedFileRef>>& candidates,
                                 const MapOrganizer::IsCancelled& isCancelled) {
    InboxSortResult result;
    result.assignments = plan.assignments;
    // When the rules have placed every file, there is nothing to compare and the costly analysis
    // is skipped.
    if (plan.remaining.empty()) return result;
    std::vector<FileRef> files;
    for (const auto& [group, examples] : candidates) {
        for (const SharedFileRef& example : examples) files.push_back(example.ref());
    }
    // Examples and Inbox files go through one analysis together, so their points come from the
    // same run and can be compared.
    files.insert(files.end(), plan.remaining.begin(), plan.remaining.end());
    std::vector<MapPoint> points = organizer.analyze(files, isCancelled, [](double) {}).points;
    // Holds pointers into points, so that vector must not grow or be reordered while this map is
    // in use.
    std::map<UUID, const MapPoint*> byID;
    for (const MapPoint& point : points) byID.emplace(point.id, &point);
    auto pointsOf = [&](const auto& refs) {
        std::vector<MapPoint> found;
        for (const auto& ref : refs) {
            // A file that got no point is passed over. An Inbox file of this kind is neither
            // assigned nor clustered, and so counts among those left in the closing message.
            if (auto point = byID.find(ref.id); point != byID.end()) found.push_back(*point->second);
        }
        return found;
    };
    std::vector<MapPoint> inbox = pointsOf(plan.remaining);
    std::map<UUID, std::vector<MapPoint>> groups;
    for (const auto& [group, examples] : candidates) groups[group] = pointsOf(examples);
    InboxSorter::Result sorted = InboxSorter::assign(inbox, groups, kInboxTolerance);
    // insert does not replace existing entries, so an assignment made by a rule stands.
    result.assignments.insert(sorted.assignments.begin(), sorted.assignments.end());
    result.leftovers = sorted.leftovers;
    std::vector<MapPoint> leftover;
    for (const MapPoint& point : inbox) {
        if (std::find(sorted.leftovers.begin(), sorted.leftovers.end(), point.id) != sorted.leftovers.end()) {
            leftover.push_back(point);
        }
    }
    // A single leftover cannot form a group by likeness, so it stays in the Inbox.
    if (leftover.size() >= 2) {
        for (SimilarityMap::Cluster& cluster : SimilarityMap::clusters(leftover, MapOrganizer::seed)) {
            // The anchor is left empty here, whereas finishMap passes on the one its cluster has.
            result.newGroups.push_back({std::move(cluster.name), std::move(cluster.members), std::nullopt});
        }
    }
    return result;
}

}  // namespace

MapOrganizer BoardOrganizer::mapOrganizer() const {
    // One setting governs images, contents and the store together: when it is off, the organizer
    // gets a null store.
    bool analyze = hooks_.analyzeContents();
    FeatureBuilder builder(SentenceEmbedder::make("en"), services_.signalSources);
    builder.useImages = analyze;
    builder.useContent = analyze;
    // The organizer receives a bare pointer, so the store has to outlive any work that uses it.
    return MapOrganizer(std::move(builder), analyze ? store_.get() : nullptr);
}

std::vector<UUID> BoardOrganizer::eligibleInboxFiles() const {
    std::vector<UUID> files = document_.inboxFiles();
    std::erase_if(files, [&](const UUID& id) { return document_.isExcludedFromAISorting(id); });
    return files;
}

std::map<UUID, std::vector<SharedFileRef>> BoardOrganizer::inboxCandidates() const {
    std::map<UUID, std::vector<SharedFileRef>> candidates;
    for (const auto& [parent, children] : document_.childrenByParent()) {
        const CanvasItem* region = document_.find(parent);
        if (!region || region->kind != ItemKind::region || region->role == RegionRole::inbox) continue;
        // Collapsed and protected groups are no targets, so nothing is filed into them by
        // likeness.
        if (region->isCollapsed || document_.isExcludedFromAISorting(parent)) continue;
        // Children come in id text order, so the examples do not depend on the table's order.
        std::vector<SharedFileRef> examples;
        examples.reserve(std::min(children.size(), kExamplesPerGroup));
        // Counts file cards, including those without file info. With 40 cards of which 10 have no
        // info, 30 examples result and the walk stops. Children that are not files do not use up
        // the limit.
        std::size_t cards = 0;
        for (auto child = children.begin(); child != children.end() && cards < kExamplesPerGroup; ++child) {
            // By card id and shared: hashing each card's path and copying its
            // attributes would cost several times the walk.
            FileInfoTable::Card found = fileInfos_.card(*child);
            if (!found.isFile) continue;
            ++cards;
            if (found.info) examples.push_back({*child, *found.info});
        }
        // A group whose file cards all lack info still enters, with an empty list. The end hint
        // saves a search when parents arrive in ascending order; otherwise the insertion is merely
        // slower.
        if (cards > 0) candidates.emplace_hint(candidates.end(), parent, std::move(examples));
    }
    return candidates;
}

void BoardOrganizer::sortInbox(bool automatic, InboxSortDone done) {
    // Counted before the early returns, so automatic sorts that find work running or an empty
    // Inbox are included.
    if (automatic) ++automaticInboxSorts_;
    if (organizeState.get().isRunning()) {
        // An empty outcome, with neither message nor error, tells the caller that no sort took
        // place.
        if (done) done({});
        return;
    }
    // Comes before the Inbox is read, so the list below reflects any change this makes to the
    // document.
    keepPreview();
    std::vector<UUID> eligible = eligibleInboxFiles();
    if (eligible.empty()) {
        if (done) done({});
        return;
    }
    // Placed after the check for an empty Inbox, so a sort with nothing to do adds no checkpoint.
    hooks_.checkpoint(std::string(OrganizeTexts::beforeSortingInbox),
                      std::string(automatic ? OrganizeTexts::automaticSorting : OrganizeTexts::you));
    std::vector<FileRef> files = fileRefs(eligible);
    AISortingRules::Plan plan = AISortingRules::plan(files, record_.get().aiSorting.rules, document_);
    std::map<UUID, std::vector<SharedFileRef>> candidates = inboxCandidates();
    organizeState.set(OrganizeState::running(0, OrganizeTexts::sortingInbox(files.size())));
    std::size_t total = eligible.size();
    // Kept in a member so that the success and failure paths can both end through endInboxSort. It
    // has to be set before the work starts.
    inboxSortDone_ = std::move(done);
    runOrganizeWork([organizer = mapOrganizer(), plan = std::move(plan), candidates = std::move(candidates), total,
                     automatic](const CancelFlag& flag) -> OrganizeStep {
        std::shared_ptr<InboxSortResult> result;
        try {
            result = std::make_shared<InboxSortResult>(
                sortInBackground(organizer, plan, candidates, [&flag] { return flag.isCancelled(); }));
        } catch (const CancellationError&) {
            // Cancellation is passed on to whoever runs the work instead of being shown as a
            // failure. This handler must stay ahead of the wider one.
            throw;
        } catch (const std::exception& error) {
            // Failed like any organize, and the caller hears why.
            return [description = std::string(error.what())](BoardOrganizer& self, const auto&) {
                self.organizeState.set(OrganizeState::failed(description));
                self.endInboxSort({std::nullopt, description});
            };
        }
        return [result, total, automatic](BoardOrganizer& self, const std::shared_ptr<TaskToken>& token) {
            // Moves the result out of the shared holder, so the step is good for a single run.
            self.nameInboxGroups(std::move(*result), total, automatic, token);
        };
    });
}

void BoardOrganizer::nameInboxGroups(InboxSortResult result, std::size_t total, bool automatic,
                                      const std::shared_ptr<TaskToken>& token) {
    std::optional<NamingPlan> plan;
    // A plan is requested only when there are new groups; existing groups keep their titles.
    if (!result.newGroups.empty() && services_.namingPlan) plan = services_.namingPlan();
    if (!plan) {
        finishInboxSort(std::move(result), total, automatic);
        return;
    }
    std::unordered_map<UUID, std::string> snippets;
    std::vector<std::pair<std::string, std::vector<UUID>>> named;
    for (const LayoutGroup& group : result.newGroups) {
        named.emplace_back(group.title, group.members);
        for (const FileRef& file : fileRefs(group.members)) {
            // The sort result carries no excerpts, so they are looked up in the store. Files
            // without a cached snippet contribute only their names.
            if (auto cached = store_->signals(file.info); cached && cached->snippet) snippets.emplace(file.id, *cached->snippet);
        }
    }
    std::weak_ptr<BoardOrganizer> weak = self_;
    auto shared = std::make_shared<InboxSortResult>(std::move(result));
    plan->run(samples(named, snippets, plan->includesExcerpts),
              [weak, token, shared, total, automatic](NamingOutcome outcome) {
                  auto self = weak.lock();
                  if (!self || token->isCancelled() || self->cancelFlag_->isCancelled()) return;
                  // A failed naming is silent: the groups keep their keyword names.
                  if (!outcome.error) {
                      ClusterSuggestions checked = checkedSuggestions(outcome.suggestions, shared->newGroups.size());
                      for (std::size_t i = 0; i < checked.size(); ++i) {
                          if (checked[i]) shared->newGroups[i].title = checked[i]->name;
                      }
                  }
                  self->finishInboxSort(std::move(*shared), total, automatic);
              });
}

void BoardOrganizer::finishInboxSort(InboxSortResult result, std::size_t total, bool automatic) {
    // The board went on while the files were read: only cards still in the
    // Inbox move, only into groups that still stand, and no group is left empty.
    std::vector<UUID> inbox = document_.inboxFiles();
    IDSet stillInInbox(inbox.begin(), inbox.end());
    std::erase_if(result.assignments, [&](const auto& entry) {
        const CanvasItem* group = document_.find(entry.second);
        // A target may have been deleted or may no longer be a region; either way its card stays
        // in the Inbox.
        return !stillInInbox.contains(entry.first) || !group || group->kind != ItemKind::region;
    });
    for (LayoutGroup& group : result.newGroups) {
        std::erase_if(group.members, [&](const UUID& id) { return !stillInInbox.contains(id); });
    }
    std::erase_if(result.newGroups, [](const LayoutGroup& group) { return group.members.empty(); });
    std::size_t filed = result.assignments.size();
    std::size_t moved = filed;
    for (const LayoutGroup& group : result.newGroups) moved += group.members.size();
    // With 10 files, 4 filed and 3 in new groups, 3 are left. The comparison keeps the unsigned
    // subtraction from wrapping round.
    std::size_t left = total > moved ? total - moved : 0;
    std::string message = OrganizeTexts::sortedInbox(filed, total, result.newGroups.size(), left);
    if (moved == 0) {
        organizeState.set(OrganizeState::idle());
        hooks_.show(std::string(OrganizeTexts::nothingLooksLikeAGroup));
        endInboxSort({std::string(OrganizeTexts::nothingLooksLikeAGroup), std::nullopt});
        return;
    }
    // Requested before fileInbox, because it applies to the change that comes next.
    hooks_.animateNextChange();
    if (!automatic) hooks_.flushSave();  // the preview holds saves; what came before it goes out now
    Edit edit = document_.fileInbox(result.assignments, result.newGroups, std::string(OrganizeTexts::sortInbox),
                                    document_.aiFixedRegions());
    if (automatic) {
        organizeState.set(OrganizeState::idle());
        hooks_.show(message);
        endInboxSort({message, std::nullopt});
        return;
    }
    std::vector<Rect> frames;
    auto frameTheRegionOf = [&](const CanvasItem* card) {
        // Cards that are gone, are not files or have no parent add no frame. Several cards in one
        // region add the same frame again, which does not alter the union.
        if (!card || card->kind != ItemKind::file || !card->parentID) return;
        if (const CanvasItem* region = document_.find(*card->parentID)) frames.push_back(region->frame);
    };
    for (const auto& [id, change] : edit.changes) frameTheRegionOf(change.after ? &*change.after : nullptr);
    for (const Edit::Move& move : edit.moves) frameTheRegionOf(document_.find(move.id));
    // The check for an empty list comes before the union is dereferenced, and no zoom happens
    // without a canvas.
    if (auto view = hooks_.canvas(); view && !frames.empty()) view->zoom(*Rect::unionOf(frames), true, 1);
    // Stored before enterPreview, and left unset when the document did not really change.
    previewEdit_ = edit.isEmpty() ? std::nullopt : std::optional(std::move(edit));
    enterPreview(message);
    endInboxSort({std::move(message), std::nullopt});
}

void BoardOrganizer::endInboxSort(InboxSortOutcome outcome) {
    // The member is emptied before the call, so the callback runs at most once and may start
    // another sort without its new callback being wiped.
    if (InboxSortDone done = std::exchange(inboxSortDone_, nullptr)) done(std::move(outcome));
}

}  // namespace tesselwick
