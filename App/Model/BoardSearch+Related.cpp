/*
 * Adds the hits that arrive after the name hits: cards whose contents match, cards related to the
 * query, and cards similar to a chosen one. Query work runs after a delay, comes back with the
 * text it was started for, and is dropped when the search field has moved on. Content hits replace
 * contentMatches, related hits are appended to relatedMatches, and refreshHighlight lights both
 * together with searchResults. findSimilar works at once and takes the place of a typed query.
 */
#include <algorithm>

#include "AI/QueryUnderstanding.h"
#include "Foundation/Characters.h"
#include "Model/BoardSearch.h"
#include "Model/BoardControllerTexts.h"
#include "Search/RelatedRanking.h"

namespace tesselwick {

namespace {

constexpr std::size_t kMeaningLimit = 30;
constexpr float kMeaningFloor = 0.36f;
constexpr float kMeaningRelative = 0.75f;
constexpr std::size_t kRankLimit = 30;
constexpr std::size_t kSimilarLimit = 20;
constexpr float kSimilarFloor = 0.5f;
constexpr std::size_t kRelatedMinimumLength = 3;

}  // namespace

// Late answers carry ids or paths found earlier, so each card is checked against the scope,
// document, file table and filter as they are now. An item without a path or without cached file
// information fails, even when no filter is set.
bool BoardSearch::passesShownCardTest(const UUID& id, Date now) const {
    if (!inScope(id)) return false;
    const CanvasItem* item = document_.find(id);
    if (!item || !item->path) return false;
    const FileInfo* info = fileInfos_.find(*item->path);
    return info && filter.get().matches(*info, now, services_.calendar);
}

void BoardSearch::scheduleContentSearch(const std::string& text) {
    // A weak handle, so a waiting search does not keep its owner alive. The folders are asked for
    // when the delay ends, not when the key was typed.
    std::weak_ptr<BoardSearch> weak = self_;
    contentSearchTask_.trigger([weak, text] {
        auto self = weak.lock();
        if (!self) return;
        self->contentSearch_->run(text, self->hooks_.contentFolders(), [weak, text](std::vector<std::string> paths) {
            if (auto owner = weak.lock()) owner->contentAnswer(text, paths);
        });
    });
}

void BoardSearch::contentAnswer(const std::string& text, const std::vector<std::string>& paths) {
    // An answer for "rep" that arrives after the field has become "report" is dropped here.
    if (trimmedSearchText() != text) return;
    const IDSet names(searchResults.get().begin(), searchResults.get().end());
    const Date now = services_.loop->date();
    std::vector<UUID> matches;
    for (const std::string& path : paths) {
        auto card = document_.itemByPath().find(path);
        if (card == document_.itemByPath().end()) continue;
        // A card already found by name is listed only there; the others keep the order of the
        // paths.
        if (!names.contains(card->second) && passesShownCardTest(card->second, now)) matches.push_back(card->second);
    }
    contentMatches.set(std::move(matches));
    refreshHighlight();
}

void BoardSearch::scheduleRelated(const std::string& text) {
    // Both stages have to be stopped: the task may still be waiting, or its run may already be on
    // a worker. The lists are emptied before the length test, so a query of two characters also
    // loses the previous query's related cards.
    relatedTask_.cancel();
    if (relatedRun_) relatedRun_->cancel();
    relatedMatches.set({});
    relatedTerms.set({});
    if (characterCount(text) < kRelatedMinimumLength || semantic_.count() == 0) return;

    auto token = TaskToken::make();
    relatedRun_ = token;
    std::weak_ptr<BoardSearch> weak = self_;
    // Shared snapshots, not copies: a keystroke on a large board would copy every vector.
    relatedTask_.trigger([weak, text, token, builder = queryBuilderSnapshot(), semantic = semanticSnapshot(),
                          workers = services_.workers, loop = services_.loop]() mutable {
        if (token->isCancelled() || !weak.lock()) return;
        // Meaning hits on the snapshots, off the main thread.
        workers->run(Workers::Priority::userInitiated, [weak, text, token, builder = std::move(builder),
                                                        semantic = std::move(semantic), loop] {
            std::vector<UUID> meaning;
            // Without a vector the list stays empty, and the expansion can still find cards.
            if (auto vector = builder->queryEmbedding(text)) {
                for (const auto& hit : semantic->search(*vector, kMeaningLimit, kMeaningFloor, kMeaningRelative)) {
                    meaning.push_back(hit.id);
                }
            }
            // Published state belongs to the main thread, so the hits return through the loop. The
            // token is checked again there, because a newer query may have cancelled it meanwhile.
            loop->post([weak, text, token, meaning = std::move(meaning)]() mutable {
                auto self = weak.lock();
                if (!self || token->isCancelled()) return;
                // A text that is not expanded gets its meaning hits alone, and relatedTerms stays
                // empty.
                if (!QueryUnderstanding::shouldExpand(text)) {
                    self->mergeRelated(meaning, text);
                    return;
                }
                self->expandRelated(text, std::move(meaning), token);
            });
        });
    });
}

void BoardSearch::expandRelated(const std::string& text, std::vector<UUID> meaning,
                                    const std::shared_ptr<TaskToken>& token) {
    std::weak_ptr<BoardSearch> weak = self_;
    // Expansion may wait for the on-device model, so it runs on a worker too.
    services_.workers->run(Workers::Priority::userInitiated, [weak, text, token, meaning = std::move(meaning),
                                                              loop = services_.loop]() mutable {
        std::vector<std::string> terms = QueryUnderstanding::expand(text);
        loop->post([weak, text, token, meaning = std::move(meaning), terms = std::move(terms)] {
            auto self = weak.lock();
            // mergeRelated compares the text too, but relatedTerms is published before that call
            // and needs its own check.
            if (!self || token->isCancelled() || self->trimmedSearchText() != text) return;
            self->relatedTerms.set(terms);
            const Date now = self->services_.loop->date();
            const BoardSearch& owner = *self;
            std::vector<UUID> ranked = RelatedRanking::rank(
                terms, QueryUnderstanding::ownTerms(text), meaning, self->index_.count(), kRankLimit,
                [&owner, now](const std::string& term) {
                    return owner.index_.matches(term, owner.filter.get(), now, owner.services_.calendar);
                });
            self->mergeRelated(ranked, text);
        });
    });
}

void BoardSearch::mergeRelated(const std::vector<UUID>& ids, const std::string& text) {
    if (trimmedSearchText() != text) return;
    // The set starts with all three lists and grows with each id: with A in searchResults, the ids
    // A, B, B, C leave B and C to be tested and appended in that order.
    IDSet taken(searchResults.get().begin(), searchResults.get().end());
    taken.insert(contentMatches.get().begin(), contentMatches.get().end());
    taken.insert(relatedMatches.get().begin(), relatedMatches.get().end());
    const Date now = services_.loop->date();
    std::vector<UUID> kept;
    for (const UUID& id : ids) {
        if (!taken.insert(id).second) continue;
        if (passesShownCardTest(id, now)) kept.push_back(id);
    }
    relatedMatches.modify([&](std::vector<UUID>& list) { list.insert(list.end(), kept.begin(), kept.end()); });
    refreshHighlight();
}

void BoardSearch::refreshHighlight() {
    IDSet shown(searchResults.get().begin(), searchResults.get().end());
    shown.insert(contentMatches.get().begin(), contentMatches.get().end());
    shown.insert(relatedMatches.get().begin(), relatedMatches.get().end());
    // Set even when the union is empty: that is a highlight with no card lit, while an empty
    // optional means no highlight.
    highlight_ = std::move(shown);
    redrawHighlight();
}

void BoardSearch::findSimilar(const UUID& id) {
    const CanvasItem* item = document_.find(id);
    if (!item || item->kind != ItemKind::file) return;
    if (!semantic_.contains(id)) {
        hooks_.showFailure(std::string(indexingStatus.get() ? BoardControllerTexts::stillReading : BoardControllerTexts::notReadYet));
        return;
    }
    // Has to come before similarSource is set, because a changed text runs update(), which clears
    // it.
    setSearchText("");
    const Date now = services_.loop->date();
    std::vector<UUID> kept;
    for (const auto& hit : semantic_.similar(id, kSimilarLimit, kSimilarFloor)) {
        if (passesShownCardTest(hit.id, now)) kept.push_back(hit.id);
    }
    similarSource.set(id);
    // With an active filter update() fills searchResults even without a query, so they are emptied
    // here.
    searchResults.set({});
    contentMatches.set({});
    relatedMatches.set(kept);
    IDSet lit(kept.begin(), kept.end());
    lit.insert(id);
    highlight_ = std::move(lit);
    redrawHighlight();
    if (kept.empty()) hooks_.show(std::string(BoardControllerTexts::nothingSimilar));
}

void BoardSearch::clearSimilar() {
    // Without a source, relatedMatches belongs to the typed query and must be left alone.
    if (!similarSource.get()) return;
    similarSource.set(std::nullopt);
    relatedMatches.set({});
    if (filter.get().isActive()) {
        auto matching = index_.matching(filter.get(), services_.loop->date(), services_.calendar);
        highlight_ = IDSet(matching.begin(), matching.end());
    } else {
        highlight_.reset();
    }
    redrawHighlight();
}

}  // namespace tesselwick
