#pragma once

#include <map>
#include <vector>

#include "AI/AISortRule.h"
#include "Canvas/CanvasItem.h"
#include "Layout/FileRef.h"

namespace tesselwick {

class BoardDocument;

// Applies a board's sorting rules to files before any clustering.
namespace AISortingRules {

// Every file given lands in exactly one of the three.
struct Plan {
    std::map<UUID, UUID> assignments;  // file card id -> the group a rule sends it to
    IDSet held;                        // protected, or kept in place by their first matching rule
    std::vector<FileRef> remaining;    // matched by no rule, in input order

    friend bool operator==(const Plan&, const Plan&) = default;
};

// Protected files are held before any rule is tried. Otherwise only the first
// matching rule counts: a file is assigned when that rule's destination is an
// open, unprotected group or row (not the Inbox) it is not in yet, and held
// when the rule has no destination, an unusable one, or the file is already there.
Plan plan(const std::vector<FileRef>& files, const std::vector<AISortRule>& rules, const BoardDocument& document);

}  // namespace AISortingRules

}  // namespace tesselwick
