/*
 * Adds up evidence per file from two sources, term hits and position in the meaning list, sorts by
 * the sum and then emits the files with term hits ahead of the rest. A term listed twice is
 * searched and counted twice.
 */
#include "Search/RelatedRanking.h"

#include <algorithm>
#include <unordered_map>

#include "Search/ScoreOrder.h"

namespace tesselwick::RelatedRanking {

namespace {

constexpr double kCommonShare = 0.25;  // a term hitting more than this share of files weighs half
constexpr std::size_t kFilledLength = 5;

// With 30 hits among 100 files the share is 0.3, so the weight is 0.5, or 0.75 for a primary term.
// A share of exactly 0.25 keeps full weight, and a total of 0 skips the division.
double termWeight(std::size_t hits, std::size_t total, bool isPrimary) {
    const bool common = total >= 1 && static_cast<double>(hits) / static_cast<double>(total) > kCommonShare;
    return (common ? 0.5 : 1.0) * (isPrimary ? 1.5 : 1.0);
}

}  // namespace

std::vector<UUID> rank(const std::vector<std::string>& terms, const std::unordered_set<std::string>& primary,
                       const std::vector<UUID>& meaning, std::size_t total, std::size_t limit,
                       const TermSearch& search) {
    std::unordered_map<UUID, double> scores;
    std::unordered_set<UUID> lexical;
    for (const std::string& term : terms) {
        const std::vector<SearchIndex::Match> hits = search(term);
        const double weight = termWeight(hits.size(), total, primary.contains(term));
        for (const SearchIndex::Match& hit : hits) {
            scores[hit.id] += weight * (hit.strength == SearchIndex::MatchStrength::name ? 1.0 : 0.4);
            lexical.insert(hit.id);
        }
    }
    const double n = static_cast<double>(meaning.size());
    // Four files get 1.0, 0.875, 0.75 and 0.625, so even the last stays above 0.5.
    for (std::size_t i = 0; i < meaning.size(); ++i) scores[meaning[i]] += 1.0 - 0.5 * static_cast<double>(i) / n;

    std::vector<std::pair<UUID, double>> ranked(scores.begin(), scores.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (!ranksEqual(a.second, b.second)) return ranksHigher(a.second, b.second);
        // The map's iteration order is unspecified; the id makes the order of equal scores
        // repeatable.
        return a.first < b.first;
    });

    std::vector<UUID> result;
    for (const auto& [id, score] : ranked) {
        if (lexical.contains(id)) result.push_back(id);
    }
    for (const auto& [id, score] : ranked) {
        if (result.size() >= kFilledLength) break;
        if (!lexical.contains(id)) result.push_back(id);
    }
    // Applied last, so a small limit can cut term hits too.
    if (result.size() > limit) result.resize(limit);
    return result;
}

}  // namespace tesselwick::RelatedRanking
