/*
 * Groups files by similarity on a worker and lays the groups out on the board. runSimilarity
 * starts the work, finishMap turns the clusters into layout groups, nameMapGroups asks for better
 * names when a naming plan exists, and applyMap makes the change. One shared MapResult travels
 * through these steps, and each step that follows the work checks for cancellation before it goes
 * on. The board stays editable meanwhile, so applyMap compares the result with the current
 * document before using it.
 */
#include "AI/ClusterNameValidator.h"
#include "Map/SimilarityMap.h"
#include "Model/BoardOrganizer.h"
#include "Model/OrganizeTexts.h"

namespace tesselwick {

namespace {

// Progress below this fraction is shown as reading and the rest as clustering: 0.84 still says
// reading, 0.85 says clustering.
constexpr double kClusteringFrom = 0.85;
constexpr std::size_t kSampleNames = 20;
constexpr std::size_t kSampleSnippets = 5;

// The last path component.
std::string fileName(const std::string& path) {
    // Only “/” separates components. “a/b.txt” gives “b.txt”, a path without a slash comes back
    // whole, and one ending in a slash gives an empty name.
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ClusterSuggestions checkedSuggestions(const ClusterSuggestions& answer, std::size_t count) {
    // A namer's answer is outside text: blank, repeated or over-long names are dropped.
    std::vector<std::optional<ClusterNameValidator::Proposal>> proposals;
    for (const auto& suggestion : answer) {
        if (suggestion) {
            proposals.push_back(ClusterNameValidator::Proposal{suggestion->name, suggestion->suggestion});
        } else {
            // An empty slot keeps the later answers in line with their groups: with three groups
            // and no answer for the second, the third answer stays at index 2.
            proposals.push_back(std::nullopt);
        }
    }
    return ClusterNameValidator::validate(proposals, count);
}

// One organize by map on its way from the workers to the board.
struct BoardOrganizer::MapResult {
    // Taken at the start, so the closing message counts the files asked for, even if some cards
    // have been deleted since.
    std::size_t files = 0;
    BoardDocument::Assignments assignments;
    MapOrganizer::Output output;
    std::vector<LayoutGroup> groups;
    // Runs parallel to groups: the subtitle at index i belongs to the group at index i.
    std::vector<std::optional<std::string>> subtitles;
    // Stays empty unless naming fails. It begins with a space because applyMap appends it to a
    // finished sentence.
    std::string namingNote;
};

void BoardOrganizer::runSimilarity(const std::vector<FileRef>& files, const BoardDocument::Assignments& assignments) {
    MapOrganizer organizer = mapOrganizer();
    std::size_t count = files.size();
    organizeState.set(OrganizeState::running(0, OrganizeTexts::reading(count)));
    auto result = std::make_shared<MapResult>();
    result->files = count;
    result->assignments = assignments;
    std::weak_ptr<BoardOrganizer> weak = self_;
    auto loop = services_.loop;
    auto progress = [weak, loop, count](double fraction) {
        // Progress comes from the running work, so the state change is posted to the loop. The
        // weak pointer keeps a waiting report from prolonging the organizer's life.
        loop->post([weak, count, fraction] {
            auto self = weak.lock();
            // Reports arriving after a cancel must not bring the running state back.
            if (!self || !self->organizeState.get().isRunning()) return;
            std::string message =
                fraction < kClusteringFrom ? OrganizeTexts::reading(count) : std::string(OrganizeTexts::clustering);
            self->organizeState.set(OrganizeState::running(fraction, std::move(message)));
        });
    };
    // The work outlives this call, so it holds its own copy of the files and shares ownership of
    // the result.
    runOrganizeWork([organizer = std::move(organizer), files, result, progress](const CancelFlag& flag) -> OrganizeStep {
        result->output = organizer.run(files, [&flag] { return flag.isCancelled(); }, progress);
        return [result](BoardOrganizer& self, const std::shared_ptr<TaskToken>& token) { self.finishMap(result, token); };
    });
}

void BoardOrganizer::finishMap(std::shared_ptr<MapResult> result, const std::shared_ptr<TaskToken>& token) {
    if (cancelFlag_->isCancelled() || token->isCancelled()) return;
    for (const SimilarityMap::Cluster& cluster : result->output.clusters) {
        result->groups.push_back({cluster.name, cluster.members, cluster.anchor});
    }
    // Gives each group an empty subtitle up front, so applyMap can index this list even when no
    // naming takes place.
    result->subtitles.assign(result->groups.size(), std::nullopt);
    if (services_.namingPlan) {
        nameMapGroups(std::move(result), token);
    } else {
        applyMap(*result);
    }
}

void BoardOrganizer::nameMapGroups(std::shared_ptr<MapResult> result, const std::shared_ptr<TaskToken>& token) {
    std::optional<NamingPlan> plan = services_.namingPlan();
    // The callback may be installed and still offer no plan; the groups then keep the names from
    // clustering.
    if (!plan) {
        applyMap(*result);
        return;
    }
    organizeState.set(OrganizeState::running(1.0, "Naming groups with " + plan->label + "…"));
    std::vector<std::pair<std::string, std::vector<UUID>>> named;
    for (const LayoutGroup& group : result->groups) named.emplace_back(group.title, group.members);
    std::vector<ClusterSample> requests = samples(named, result->output.snippets, plan->includesExcerpts);
    std::weak_ptr<BoardOrganizer> weak = self_;
    std::string label = plan->label;
    plan->run(std::move(requests), [weak, result, token, label](NamingOutcome outcome) {
        auto self = weak.lock();
        // The answer can arrive long after the request, when the organizer is gone or the run was
        // cancelled. It is then dropped without touching the board.
        if (!self || token->isCancelled() || self->cancelFlag_->isCancelled()) return;
        if (outcome.error) {
            // This text remains when the thrown object is not a std::exception and so has no
            // message to read.
            std::string reason = "unknown error";
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& error) {
                reason = error.what();
            } catch (...) {
            }
            result->namingNote = " Naming with " + label + " failed (" + reason + "); using keyword names.";
        } else {
            ClusterSuggestions checked = checkedSuggestions(outcome.suggestions, result->groups.size());
            for (std::size_t i = 0; i < checked.size() && i < result->groups.size(); ++i) {
                // A group without an accepted name keeps its keyword title and its empty subtitle.
                if (!checked[i]) continue;
                result->groups[i].title = checked[i]->name;
                result->subtitles[i] = checked[i]->suggestion;
            }
        }
        self->applyMap(*result);
    });
}

void BoardOrganizer::applyMap(const MapResult& result) {
    if (cancelFlag_->isCancelled()) return;
    // Cards deleted while the files were read are left out; no group stays empty.
    std::vector<LayoutGroup> groups;
    std::vector<std::optional<std::string>> subtitles;
    for (std::size_t i = 0; i < result.groups.size(); ++i) {
        LayoutGroup group = result.groups[i];
        std::erase_if(group.members, [&](const UUID& id) { return !document_.find(id); });
        if (group.members.empty()) continue;
        groups.push_back(std::move(group));
        // Added only together with its group, so the lists stay parallel. If the second of three
        // groups is empty, the subtitles at 0 and 2 end up at 0 and 1.
        subtitles.push_back(result.subtitles[i]);
    }
    BoardDocument::Assignments assignments = result.assignments;
    // An assignment needs both ends: it goes if either its card or its target has left the
    // document.
    std::erase_if(assignments, [&](const auto& entry) {
        return !document_.find(entry.first) || !document_.find(entry.second);
    });
    std::string message = "Organized " + std::to_string(result.files) + " files into " +
                          std::to_string(groups.size()) + " groups by similarity." + result.namingNote;
    applyLayout(groups, std::string(OrganizeTexts::organizeByMap), subtitles, std::move(message), assignments);
}

std::vector<ClusterSample> BoardOrganizer::samples(
    const std::vector<std::pair<std::string, std::vector<UUID>>>& groups,
    const std::unordered_map<UUID, std::string>& snippets, bool naming) const {
    std::vector<ClusterSample> result;
    for (const auto& [name, members] : groups) {
        ClusterSample sample{name, {}, {}};
        // Members without a card or a path still count towards the limits.
        for (std::size_t i = 0; i < members.size() && i < kSampleNames; ++i) {
            const CanvasItem* item = document_.find(members[i]);
            if (item && item->path) sample.fileNames.push_back(fileName(*item->path));
        }
        // With naming false the loop never starts, so no file excerpts enter the samples. File
        // names are included either way.
        for (std::size_t i = 0; naming && i < members.size() && i < kSampleSnippets; ++i) {
            if (auto found = snippets.find(members[i]); found != snippets.end()) sample.snippets.push_back(found->second);
        }
        result.push_back(std::move(sample));
    }
    return result;
}

}  // namespace tesselwick
