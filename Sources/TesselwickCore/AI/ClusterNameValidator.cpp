/*
 * Cleans the names and suggestions a model proposed and drops the names that cannot be used.
 * Proposals are handled in position order, and a rejected one leaves its own entry absent without
 * shifting the others. Only accepted names enter the set of taken ones, so of two equal names the
 * earlier group keeps it.
 */
#include "AI/ClusterNameValidator.h"

#include <unordered_set>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick::ClusterNameValidator {

namespace {

bool holdsLetter(std::string_view text) {
    bool found = false;
    forEachCharacter(text, [&](std::string_view character) { found = found || isLetter(character); });
    return found;
}

// Names compare in lower case, canonically equivalent spellings as one.
std::string comparisonKey(std::string_view name) { return canonicalComposition(lowercased(name)); }

// Length is counted in characters, not bytes, so accented names get the same room as plain ones.
bool isAcceptable(std::string_view name, const std::unordered_set<std::string>& taken) {
    return !name.empty() && characterCount(name) <= kMaxNameLength && name.find('\n') == std::string_view::npos &&
           holdsLetter(name) && !taken.contains(comparisonKey(name));
}

std::optional<std::string> cleanedSuggestion(const std::optional<std::string>& suggestion) {
    if (!suggestion) return std::nullopt;
    const std::string_view trimmed = trimmingWhitespaceAndNewlines(*suggestion);
    // A model may write the word null as a string where JSON null was meant; both count as no
    // suggestion.
    if (trimmed.empty() || lowercased(trimmed) == "null") return std::nullopt;
    // A long suggestion is shortened, not rejected: of 150 characters the first 140 stay.
    return std::string(Characters(trimmed).prefix(kMaxSuggestionLength));
}

}  // namespace

ClusterSuggestions validate(const std::vector<std::optional<Proposal>>& proposals, std::size_t count) {
    ClusterSuggestions results(count);
    std::unordered_set<std::string> taken;
    // Proposals beyond count are ignored, and positions without one stay absent: count 3 with two
    // proposals leaves the third entry empty.
    for (std::size_t position = 0; position < std::min(count, proposals.size()); ++position) {
        const auto& proposal = proposals[position];
        if (!proposal) continue;
        const std::string_view name = trimmingWhitespaceAndNewlines(proposal->name, "\"'.:");
        if (!isAcceptable(name, taken)) continue;
        // The key is stored, not the name, so a later "tax files" is refused after "Tax Files".
        taken.insert(comparisonKey(name));
        results[position] = ClusterSuggestion{std::string(name), cleanedSuggestion(proposal->suggestion)};
    }
    return results;
}

}  // namespace tesselwick::ClusterNameValidator
