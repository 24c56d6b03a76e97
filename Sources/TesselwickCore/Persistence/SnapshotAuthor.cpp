/*
 * Sorts author texts into kinds by exact match, while agents' display names are held against the
 * reserved texts by a looser, folded match.
 */
#include "Persistence/SnapshotAuthor.h"

#include "Foundation/CaseFolding.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick::SnapshotAuthor {

Kind kindOf(std::string_view author) {
    if (author == you) return Kind::you;
    if (author == automaticSorting) return Kind::automaticSorting;
    return Kind::aiApp;
}

bool readsAsReserved(std::string_view name) {
    // Trimming and folding make " YOU " equal to the folded "You"; an empty name matches neither
    // reserved text.
    const std::string folded = caseFolded(trimmingWhitespaceAndNewlines(name), false);
    for (std::string_view reserved : {you, automaticSorting})
        if (folded == caseFolded(reserved, false)) return true;
    return false;
}

std::string agent(std::string_view displayName) {
    return std::string(readsAsReserved(displayName) ? unknownAIApp : displayName);
}

}  // namespace tesselwick::SnapshotAuthor
