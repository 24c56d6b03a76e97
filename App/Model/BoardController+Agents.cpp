/*
 * Carries out an agent's requests on the board: searching, finding similar files, sorting the
 * inbox and converting files. A search moves through names, contents and meaning in that order,
 * skipping kinds not asked for, with its state in one shared AgentSearchRun until finishSearch
 * cuts and delivers the list. Completions are handed to answer, which posts them to the main loop.
 * Callbacks that wait on other work hold the controller weakly, so a request whose controller has
 * gone ends without an answer.
 */
#include <algorithm>
#include <utility>

#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"
#include "Model/BoardController.h"
#include "Model/ConversionTexts.h"

namespace tesselwick {

namespace {

// Least number of hits to ask an index for. It may exceed the agent's limit because offerHits
// later drops hits that are not files, lie outside the scope or were already reported.
constexpr std::size_t kNameHitsAtLeast = 50;
constexpr std::size_t kMeaningHitsAtLeast = 30;
constexpr float kMeaningFloor = 0.36f;
constexpr float kMeaningRelative = 0.75f;
constexpr float kSimilarFloor = 0.5f;

// Clamps before the cast, since a negative int would turn into a huge size: -3 and 0 both become
// 1.
std::size_t atLeastOne(int limit) { return static_cast<std::size_t>(std::max(1, limit)); }

// An agent's format becomes a file extension: only lower-case ASCII letters and digits.
bool isPlainFormat(std::string_view format) {
    // "heic" and "mp3" pass; an empty format, "JPG" and "tar.gz" do not, so no dot or path
    // separator can get into the extension.
    return !format.empty() && std::all_of(format.begin(), format.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string asciiUppercased(std::string text) {
    // Works on ASCII bytes alone, whatever the locale: "jpg" becomes "JPG", and other bytes stay
    // unchanged.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string text(BoardController::AgentMatch match) {
    switch (match) {
    case BoardController::AgentMatch::name: return "name";
    case BoardController::AgentMatch::contents: return "contents";
    case BoardController::AgentMatch::meaning: return "meaning";
    }
    return "name";
}

// Compares against the words text() produces, so the two directions cannot drift apart. A new case
// must also be added to this list to be recognised.
std::optional<BoardController::AgentMatch> parseAgentMatch(std::string_view text) {
    for (auto match : {BoardController::AgentMatch::name, BoardController::AgentMatch::contents,
                       BoardController::AgentMatch::meaning}) {
        // Qualified because the parameter named text hides the function.
        if (tesselwick::text(match) == text) return match;
    }
    return std::nullopt;
}

// One agent search between its suspensions; main thread only.
struct BoardController::AgentSearchRun {
    std::string query;
    std::set<AgentMatch> kinds;
    std::optional<IDSet> scope;  // none: the whole board
    std::size_t limit = 1;
    // Cards already in `result`. A card found in several ways is listed once, under the kind that
    // found it first.
    IDSet reported;
    std::vector<std::pair<UUID, AgentMatch>> result;
    std::function<void(std::vector<std::pair<UUID, AgentMatch>>)> completion;
    std::unique_ptr<ContentSearch> contentSearch;  // kept until its completion
};

// Posts even when the answer is already known, so a completion does not run inside the call that
// asked for it. An empty completion is ignored.
template <typename Value>
void BoardController::answer(std::function<void(Value)> completion, Value value) const {
    if (!completion) return;
    std::weak_ptr<const BoardController> weak = weak_from_this();
    services_.loop->post([weak, completion = std::move(completion), value = std::move(value)]() mutable {
        if (weak.lock()) completion(std::move(value));
    });
}

void BoardController::agentSearch(std::string query, std::set<AgentMatch> kinds, std::optional<UUID> within,
                                  int limit, std::function<void(std::vector<std::pair<UUID, AgentMatch>>)> completion) {
    auto search = std::make_shared<AgentSearchRun>();
    search->query = std::string(trimmingWhitespaceAndNewlines(query));
    search->kinds = std::move(kinds);
    search->limit = atLeastOne(limit);
    search->completion = std::move(completion);
    // Blank text is answered with an empty list before any index or folder is searched.
    if (search->query.empty()) {
        finishSearch(*search);
        return;
    }
    if (within) {
        std::vector<UUID> inside = document_.descendants(*within);
        // An empty scope differs from no scope: if nothing lies inside `within`, no hit gets
        // through, while an absent scope lets the whole board through.
        search->scope = IDSet(inside.begin(), inside.end());
    }
    if (search->kinds.contains(AgentMatch::name)) {
        // A limit of 10 asks for max(50, 20) = 50 names, and a limit of 40 asks for 80, leaving
        // spare hits for those offerHits drops.
        const std::size_t asked = std::max(kNameHitsAtLeast, 2 * search->limit);
        offerHits(*search, search_.index().search(search->query, SearchFilter{}, asked, services_.loop->date(), services_.calendar),
                  AgentMatch::name);
    }
    searchContents(search);
}

// Appends in the order given, so the ranking within a kind is kept and later kinds come after
// earlier ones.
void BoardController::offerHits(AgentSearchRun& search, const std::vector<UUID>& ids, AgentMatch kind) const {
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (!item || item->kind != ItemKind::file) continue;
        if (search.scope && !search.scope->contains(id)) continue;
        // The insert doubles as the duplicate test: `second` is true just the first time an id is
        // seen.
        if (search.reported.insert(id).second) search.result.emplace_back(id, kind);
    }
}

void BoardController::searchContents(const std::shared_ptr<AgentSearchRun>& search) {
    if (!search->kinds.contains(AgentMatch::contents)) {
        searchMeaning(search);
        return;
    }
    std::vector<std::string> roots = contentFolders();
    // A search of its own: the search field's is left alone.
    search->contentSearch = search_.makeContentSearch();
    std::weak_ptr<BoardController> weak = weak_from_this();
    ContentSearch& contents = *search->contentSearch;
    contents.run(search->query, std::move(roots), [weak, search](std::vector<std::string> paths) {
        auto self = weak.lock();
        if (!self) return;
        // Released once its answer is in, and never from inside its own call.
        self->services_.loop->post([held = std::shared_ptr<ContentSearch>(std::move(search->contentSearch))] {});
        std::vector<UUID> ids;
        // Found files that have no card on the board are passed over.
        for (const std::string& path : paths) {
            if (auto card = self->document_.itemByPath().find(path); card != self->document_.itemByPath().end())
                ids.push_back(card->second);
        }
        self->offerHits(*search, ids, AgentMatch::contents);
        self->searchMeaning(search);
    });
}

void BoardController::searchMeaning(const std::shared_ptr<AgentSearchRun>& search) {
    // With nothing in the semantic index the worker trip is skipped and the search ends with the
    // hits it has.
    if (!search->kinds.contains(AgentMatch::meaning) || search_.semantic().count() == 0) {
        finishSearch(*search);
        return;
    }
    std::weak_ptr<BoardController> weak = weak_from_this();
    // The snapshots, query and limit are captured here on the main thread, so the worker does not
    // touch the live index or the controller.
    auto work = [weak, search = search, index = search_.semanticSnapshot(), builder = search_.queryBuilderSnapshot(), loop = services_.loop,
                 query = search->query, asked = std::max(kMeaningHitsAtLeast, search->limit)]() mutable {
        std::vector<UUID> ids;
        // A query without an embedding leaves `ids` empty, but the post below still happens, so
        // the search is finished either way.
        if (auto vector = builder->queryEmbedding(query)) {
            for (const auto& hit : index->search(*vector, asked, kMeaningFloor, kMeaningRelative)) ids.push_back(hit.id);
        }
        // The search state goes back whole, so nothing of it is released off the main thread.
        loop->post([weak, search = std::move(search), ids = std::move(ids)] {
            auto self = weak.lock();
            if (!self) return;
            self->offerHits(*search, ids, AgentMatch::meaning);
            self->finishSearch(*search);
        });
    };
    if (services_.workers) {
        services_.workers->run(Workers::Priority::userInitiated, std::move(work));
    } else {
        // Without workers the search runs in place, and its result still goes through the loop.
        work();
    }
}

void BoardController::finishSearch(AgentSearchRun& search) const {
    // Cuts from the end, so hits by meaning go first and hits by name last: 8 hits with a limit of
    // 5 keep the first 5.
    if (search.result.size() > search.limit) search.result.resize(search.limit);
    answer(std::move(search.completion), std::move(search.result));
}

// Nothing means the card is not in the semantic index; an empty list means it is, but no file came
// close enough. A limit of zero or less asks for no hits, unlike in agentSearch. Hits that are not
// files are dropped after the limit is applied, so fewer than `limit` may come back.
std::optional<std::vector<UUID>> BoardController::agentSimilar(const UUID& id, int limit) const {
    const SemanticIndex& semantic = search_.semantic();
    if (!semantic.contains(id)) return std::nullopt;
    std::vector<UUID> ids;
    for (const auto& hit : semantic.similar(id, static_cast<std::size_t>(std::max(0, limit)), kSimilarFloor)) {
        const CanvasItem* item = document_.find(hit.id);
        if (item && item->kind == ItemKind::file) ids.push_back(hit.id);
    }
    return ids;
}

// A running organize job and an empty inbox are answered at once with their own sentence, before
// the notice is cleared or any sorting starts.
void BoardController::agentSortInbox(std::function<void(std::string)> completion) {
    if (organizeState.get().isRunning()) {
        answer(std::move(completion), std::string(ConversionTexts::busyOrganizing));
        return;
    }
    if (document_.inboxFiles().empty()) {
        answer(std::move(completion), std::string(ConversionTexts::inboxEmpty));
        return;
    }
    notice.set(std::nullopt);
    std::weak_ptr<BoardController> weak = weak_from_this();
    // Only this sort's own outcome is told, never state another command left.
    sortInbox(true, [weak, completion = std::move(completion)](InboxSortOutcome outcome) mutable {
        auto self = weak.lock();
        if (!self) return;
        // A failure takes precedence over a sentence; with neither, the agent is told that no
        // inbox files were sorted.
        std::string sentence = outcome.failure ? std::string(ConversionTexts::sortingFailed) + *outcome.failure
                                               : outcome.sentence.value_or(std::string(ConversionTexts::noInboxFilesSorted));
        self->answer(std::move(completion), std::move(sentence));
    });
}

// Replies with the paths of the converted files that have cards. The list is empty when the format
// is refused or the job does not start.
void BoardController::agentConvert(std::vector<UUID> ids, std::string format,
                                   std::function<void(std::vector<std::string>)> completion) {
    if (!isPlainFormat(format)) {
        answer(std::move(completion), std::vector<std::string>{});
        return;
    }
    FileAction action;
    action.tool = varnel::FileTool::convert;
    action.format = format;
    action.width = 0;
    action.quality = varnel::ConversionOptions{}.quality;
    action.mode = FileAction::Mode::each;
    action.title = asciiUppercased(format);

    std::weak_ptr<BoardController> weak = weak_from_this();
    // Copies the completion instead of moving it, because the last line of this method still needs
    // it when the job does not start. It is shared so that the nested callbacks refer to one
    // completion.
    auto waiting = std::make_shared<std::function<void(std::vector<std::string>)>>(completion);
    bool started = run(action, ids, std::nullopt, [weak, waiting](std::vector<std::string> placed) {
        auto self = weak.lock();
        if (!self) return;
        // Answered once no job is running, the paths of the cards still on the board, sorted.
        auto reply = [waiting, placed = std::move(placed)](BoardController& owner) {
            std::vector<std::string> paths;
            for (const std::string& path : placed)
                if (owner.document_.itemByPath().contains(path)) paths.push_back(path);
            std::sort(paths.begin(), paths.end(), plainTextLess);
            // unique removes neighbouring duplicates, so it depends on the sort just before it.
            paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
            owner.answer(std::move(*waiting), std::move(paths));
        };
        // The placed cards can be reported while the job is still marked as running. The reply
        // then waits until toolJob becomes empty.
        if (!self->toolJob.get()) {
            reply(*self);
            return;
        }
        // The callback has to cancel its own observation, which exists once observe has returned.
        // The shared holder is captured first and filled in afterwards. Cancelling keeps a later
        // job from answering this request again.
        auto observation = std::make_shared<Observation>();
        *observation = self->toolJob.observe([weak, observation, reply](const std::optional<ToolJob>& job) {
            if (job) return;
            observation->cancel();
            if (auto owner = weak.lock()) reply(*owner);
        });
    });
    if (!started) answer(std::move(completion), std::vector<std::string>{});
}

}  // namespace tesselwick
