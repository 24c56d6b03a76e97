/*
 * Asks a namer for one region's new name and applies the answer as an undoable edit. renameWithAI
 * collects the region's direct file children, adds cached snippets when the plan includes
 * excerpts, and starts the plan with a callback. The answer can come after the organizer or the
 * region is gone, so the callback holds a weak pointer and the id, and applyAIName looks the
 * region up again.
 */
#include <algorithm>

#include "AI/ClusterNameValidator.h"
#include "Model/BoardOrganizer.h"
#include "Model/OrganizeTexts.h"

namespace tesselwick {

namespace {

// Counts places in id order, not snippets found: a member without a cached snippet still uses up
// one of the five.
constexpr std::size_t kSnippetMembers = 5;

// Rethrowing is the only way to read a message out of an exception_ptr. The pointer must not be
// null, which the caller checks first.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

void BoardOrganizer::renameWithAI(const UUID& id) {
    const CanvasItem* region = document_.find(id);
    if (!region || region->kind != ItemKind::region) return;
    std::optional<NamingPlan> plan = services_.namingPlan ? services_.namingPlan() : std::nullopt;
    if (!plan) {
        // The on-device model is never available here.
        GroupNaming setting = services_.groupNaming ? services_.groupNaming() : GroupNaming::keywords;
        hooks_.showFailure(std::string(setting == GroupNaming::keywords ? OrganizeTexts::chooseANamer
                                                                  : OrganizeTexts::onDeviceUnavailable));
        return;
    }
    std::vector<UUID> members;
    for (const CanvasItem& child : document_.children(id)) {
        if (child.kind == ItemKind::file) members.push_back(child.id);
    }
    if (members.empty()) {
        hooks_.showFailure(std::string(OrganizeTexts::addFilesFirst));
        return;
    }
    // Sorting by id makes the choice of the first five members independent of the order in which
    // the document lists children.
    std::sort(members.begin(), members.end());
    std::unordered_map<UUID, std::string> snippets;
    for (std::size_t i = 0; plan->includesExcerpts && i < members.size() && i < kSnippetMembers; ++i) {
        const CanvasItem* card = document_.find(members[i]);
        if (!card || !card->path) continue;
        const FileInfo* info = fileInfos_.find(*card->path);
        if (!info) continue;
        // Only what the signal cache already holds; nothing is read here.
        if (auto cached = store_->signals(*info); cached && cached->snippet) {
            snippets.emplace(members[i], *cached->snippet);
        }
    }
    std::string name = region->text.value_or(std::string(OrganizeTexts::group));
    std::vector<ClusterSample> request = samples({{name, members}}, snippets, plan->includesExcerpts);
    hooks_.show(OrganizeTexts::naming(name, plan->label));
    std::weak_ptr<BoardOrganizer> weak = self_;
    std::string label = plan->label;
    plan->run(std::move(request), [weak, id, label](NamingOutcome outcome) {
        auto self = weak.lock();
        if (!self) return;
        if (outcome.error) {
            self->hooks_.showFailure(std::string(OrganizeTexts::namingFailed) + describe(outcome.error));
            return;
        }
        // Only the first suggestion counts. An empty answer goes in as an empty list with a count
        // of 1, so the result still has an entry 0 to test.
        ClusterSuggestions checked = checkedSuggestions(outcome.suggestions.empty() ? ClusterSuggestions{}
                                                                                  : ClusterSuggestions{outcome.suggestions[0]},
                                                        1);
        if (!checked[0]) {
            self->hooks_.showFailure(OrganizeTexts::noUsableName(label));
            return;
        }
        self->applyAIName(id, *checked[0]);
    });
}

void BoardOrganizer::applyAIName(const UUID& id, const ClusterSuggestion& suggestion) {
    const CanvasItem* region = document_.find(id);
    // The region went while the namer worked: nothing to rename.
    if (!region || region->kind != ItemKind::region) return;
    // A pending preview is accepted before the rename is recorded; otherwise the rename would be
    // the newest undo entry while the preview still waited to be reverted.
    keepPreview();
    document_.perform(std::string(OrganizeTexts::renameWithAI), true, [&](Transaction& transaction) {
        transaction.update(id, [&](CanvasItem& item) {
            item.text = suggestion.name;
            item.subtitle = suggestion.suggestion;
        });
    });
    hooks_.show(OrganizeTexts::renamedTo(suggestion.name));
}

}  // namespace tesselwick
