/*
 * Names clusters of files after the words and kinds of their members. A first pass over all
 * clusters counts, for each word, the members and the clusters that contain it; words spread over
 * too many clusters are then barred, and a second pass names the clusters one by one. Within a
 * cluster, keywords are scored first, and the dominant kind is either added in brackets or used
 * alone when no keyword is left. The counts must cover every cluster before the first name is
 * made, because scores compare a cluster with the whole.
 */
#include "Map/ClusterNamer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"

namespace tesselwick::ClusterNamer {

namespace {

// Repetitions within a member collapse here, so the counts built on this are numbers of members,
// not of occurrences.
std::unordered_set<std::string> distinctWords(const Member& member) {
    return {member.words.begin(), member.words.end()};
}

std::string capitalized(const std::string& word) {
    const Characters characters(word);
    if (characters.count() == 0) return word;
    const std::string_view first = characters[0];
    return uppercased(first) + characters.text().substr(first.size());
}

struct Candidate {
    std::string word;
    double score;
};

// Highest score first, NaN after every number, then plain text order.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    const bool aNaN = std::isnan(a.score), bNaN = std::isnan(b.score);
    // NaN is settled before the scores are compared, because a plain > on NaN would break the
    // strict ordering that std::sort requires.
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && a.score != b.score) return a.score > b.score;
    // The text order also settles equal scores, so the iteration order of the unordered map
    // doesn't decide which keywords are used.
    return plainTextLess(a.word, b.word);
}

std::string keywords(const std::vector<Member>& members, const std::unordered_map<std::string, int>& documentFrequency,
                     double total, const std::unordered_set<std::string>& excluded) {
    const double n = static_cast<double>(members.size());
    std::unordered_map<std::string, int> termCount;
    for (const Member& member : members)
        for (const std::string& word : distinctWords(member)) ++termCount[word];
    // Up to three members, one occurrence is enough; beyond that a word needs two members and 15
    // percent of them, rounded up: 10 members ask for 2, 30 ask for 5.
    const int minCount = members.size() < 4 ? 1 : std::max(2, static_cast<int>(std::ceil(0.15 * n)));
    std::vector<Candidate> candidates;
    for (const auto& [word, count] : termCount) {
        if (count < minCount || characterCount(word) <= 2 || excluded.contains(word)) continue;
        auto found = documentFrequency.find(word);
        const double df = found == documentFrequency.end() ? 1.0 : found->second;
        // Share of the cluster's members times the word's rarity overall. A word in 8 of 10
        // members here and in 10 of 100 files scores 0.8 × (ln 10 + 0.1), about 1.92. The 0.1
        // keeps the score of a word found in every file above zero, so its share still counts.
        candidates.push_back({word, (count / n) * (std::log(total / df) + 0.1)});
    }
    std::sort(candidates.begin(), candidates.end(), ranksBefore);
    std::string joined;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, candidates.size()); ++i) {
        if (i > 0) joined += " & ";
        joined += capitalized(candidates[i].word);
    }
    return joined;
}

struct DominantKind {
    FileCategory category;
    double share;
};

// The most frequent kind; equal counts go to the kind whose stored text sorts first.
DominantKind dominantKind(const std::vector<Member>& members) {
    std::map<std::string_view, std::pair<FileCategory, int>> counts;
    for (const Member& member : members) {
        auto& entry = counts[text(member.category)];
        entry.first = member.category;
        ++entry.second;
    }
    // Needs at least one member, since the first entry is dereferenced and the size is a divisor;
    // name returns before this for an empty cluster.
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second.second > best->second.second) best = it;
    return {best->second.first, best->second.second / static_cast<double>(members.size())};
}

}  // namespace

std::string name(const std::vector<Member>& members, const std::unordered_map<std::string, int>& documentFrequency,
                 double total, const std::unordered_set<std::string>& excluded) {
    if (members.empty()) return "Empty";
    const std::string words = keywords(members, documentFrequency, total, excluded);
    const DominantKind kind = dominantKind(members);
    const bool kindDominates = kind.share >= 0.7;
    if (!words.empty()) {
        // The kind other is never put in brackets, but it can still be the whole name when there
        // are no keywords.
        if (kindDominates && kind.category != FileCategory::other)
            return words + " (" + std::string(displayName(kind.category)) + ")";
        return words;
    }
    return kindDominates ? std::string(displayName(kind.category)) : "Mixed Files";
}

std::vector<std::string> names(const std::vector<std::vector<Member>>& clusters) {
    std::size_t memberCount = 0;
    std::unordered_map<std::string, int> documentFrequency;
    std::unordered_map<std::string, int> clusterFrequency;
    for (const std::vector<Member>& cluster : clusters) {
        std::unordered_set<std::string> inCluster;
        for (const Member& member : cluster) {
            ++memberCount;
            for (const std::string& word : distinctWords(member)) {
                ++documentFrequency[word];
                inCluster.insert(word);
            }
        }
        for (const std::string& word : inCluster) ++clusterFrequency[word];
    }
    const double total = std::max<double>(1, static_cast<double>(memberCount));
    // Half the clusters, rounded down, may share a word: with 5 clusters the limit is 2, so a word
    // found in 3 is barred. The minimum of 1 keeps a single cluster from losing all its words.
    const int limit = std::max(1, static_cast<int>(clusters.size() / 2));
    std::unordered_set<std::string> excluded;
    for (const auto& [word, count] : clusterFrequency)
        if (count > limit) excluded.insert(word);

    std::vector<std::string> result;
    std::unordered_map<std::string, int> seen;
    for (const std::vector<Member>& cluster : clusters) {
        std::string base = name(cluster, documentFrequency, total, excluded);
        const int occurrence = ++seen[base];
        result.push_back(occurrence == 1 ? base : base + " " + std::to_string(occurrence));
    }
    return result;
}

}  // namespace tesselwick::ClusterNamer
