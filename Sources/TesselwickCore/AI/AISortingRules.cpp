/*
 * Sorts files into assigned, held and remaining by running each through the board's rules. plan
 * asks the document about protection first, then takes the first matching rule, and only then
 * checks that rule's destination against the board as it is now. Nothing is moved here; the result
 * only says what should happen.
 */
#include "AI/AISortingRules.h"

#include "Canvas/BoardDocument.h"

namespace tesselwick::AISortingRules {

namespace {

const AISortRule* firstMatch(const FileInfo& info, const std::vector<AISortRule>& rules) {
    for (const AISortRule& rule : rules)
        if (rule.matches(info)) return &rule;
    return nullptr;
}

bool isUsableDestination(const UUID& id, const BoardDocument& document) {
    const CanvasItem* group = document.find(id);
    return group && group->kind == ItemKind::region && group->role != RegionRole::inbox && !group->isCollapsed &&
           !document.isExcludedFromAISorting(id);
}

// Compares the direct parent only, without walking further up. A file with no card on the board
// counts as not being there.
bool isAlreadyIn(const UUID& file, const UUID& destination, const BoardDocument& document) {
    const CanvasItem* card = document.find(file);
    return card && card->parentID == destination;
}

}  // namespace

Plan plan(const std::vector<FileRef>& files, const std::vector<AISortRule>& rules, const BoardDocument& document) {
    Plan result;
    for (const FileRef& file : files) {
        if (document.isExcludedFromAISorting(file.id)) {
            result.held.insert(file.id);
            continue;
        }
        // The search ends at the first match even if its destination proves unusable. When rule 1
        // has no destination and rule 2 has a good one, a file matching both is held.
        const AISortRule* rule = firstMatch(file.info, rules);
        if (!rule) {
            result.remaining.push_back(file);
            continue;
        }
        const std::optional<UUID>& destination = rule->destination;
        if (destination && isUsableDestination(*destination, document) &&
            !isAlreadyIn(file.id, *destination, document))
            result.assignments[file.id] = *destination;
        else
            result.held.insert(file.id);
    }
    return result;
}

}  // namespace tesselwick::AISortingRules
