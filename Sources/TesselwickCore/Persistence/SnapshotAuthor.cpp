#include "Persistence/SnapshotAuthor.h"

#include "Foundation/CaseFolding.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick::SnapshotAuthor {

Kind kindOf(std::string_view author) {
    if (author == you) return Kind::you;
    if (author == automaticSorting) return Kind::automaticSorting;
    return Kind::aiApp;
}

std::string agent(std::string_view displayName) {
    const std::string folded = caseFolded(trimmingWhitespaceAndNewlines(displayName), false);
    for (std::string_view reserved : {you, automaticSorting})
        if (folded == caseFolded(reserved, false)) return std::string(unknownAIApp);
    return std::string(displayName);
}

}  // namespace tesselwick::SnapshotAuthor
