/*
 * Keeps normalized vectors by id and ranks ids by dot product, which for unit-length vectors is
 * the cosine similarity. set and remove are the writers, and both raise the revision. search ranks
 * the meaning vectors against a free query, similar ranks the feature vectors against a stored
 * one. Both scan the whole map and cut to the limit only after sorting, so the limit keeps the
 * best scores.
 */
#include "Search/SemanticIndex.h"

#include <algorithm>
#include <cmath>

#include "Map/VectorMath.h"
#include "Search/ScoreOrder.h"

namespace tesselwick {

namespace {

using Result = SemanticIndex::Result;

// Score descending, NaN last, equal scores by id text descending.
void sortResults(std::vector<Result>& results) {
    // The map yields its entries in no fixed order and std::sort is not stable, so the tie-break
    // by id makes the result repeatable.
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) {
        if (!ranksEqual(a.score, b.score)) return ranksHigher(a.score, b.score);
        return b.id < a.id;
    });
}

// Scores every stored vector of the query's length.
std::vector<Result> scoreAgainst(const SemanticIndex::Vectors& vectors, std::span<const float> query,
                                 const UUID* excluded) {
    std::vector<Result> results;
    for (const auto& [id, vector] : vectors) {
        if (vector->size() != query.size() || (excluded != nullptr && id == *excluded)) continue;
        results.push_back({id, VectorMath::dot(*vector, query)});
    }
    return results;
}

void cut(std::vector<Result>& results, std::size_t limit) {
    if (results.size() > limit) results.resize(limit);
}

}  // namespace

void SemanticIndex::set(const UUID& id, const std::optional<std::vector<float>>& meaning,
                        std::span<const float> features) {
    if (meaning) {
        // A new vector replaces the pointer and leaves the old vector untouched, so copies of the
        // index that share it keep their scores.
        meaning_[id] = std::make_shared<const std::vector<float>>(VectorMath::normalized(*meaning));
    } else {
        meaning_.erase(id);
    }
    features_[id] = std::make_shared<const std::vector<float>>(VectorMath::normalized(features));
    ++revision_;
}

void SemanticIndex::remove(const UUID& id) {
    meaning_.erase(id);
    features_.erase(id);
    ++revision_;
}

std::vector<Result> SemanticIndex::search(std::span<const float> query, std::size_t limit, float floor,
                                          float relative) const {
    const std::vector<float> normalizedQuery = VectorMath::normalized(query);
    std::vector<Result> results = scoreAgainst(meaning_, normalizedQuery, nullptr);
    sortResults(results);
    // Written as a negated >= so that a NaN score fails too. NaN sorts last, so it is in front
    // only when no score is a number.
    if (results.empty() || !(results.front().score >= floor)) return {};
    // With floor 0.3 and relative 0.8, a best score of 0.9 gives 0.72, while a best of 0.35 gives
    // 0.28 and the floor holds.
    const float threshold = std::max(floor, relative * results.front().score);
    const auto firstBelow = std::find_if(results.begin(), results.end(),
                                         [&](const Result& result) { return !(result.score >= threshold); });
    results.erase(firstBelow, results.end());
    cut(results, limit);
    return results;
}

std::vector<Result> SemanticIndex::similar(const UUID& id, std::size_t limit, float floor) const {
    const auto own = features_.find(id);
    if (own == features_.end()) return {};
    std::vector<Result> results = scoreAgainst(features_, *own->second, &id);
    // Filtering needs no order, so it runs first and leaves fewer results to sort.
    std::erase_if(results, [&](const Result& result) { return !(result.score >= floor); });
    sortResults(results);
    cut(results, limit);
    return results;
}

}  // namespace tesselwick
