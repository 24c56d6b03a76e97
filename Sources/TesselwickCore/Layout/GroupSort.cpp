/*
 * Sorts the cards of a group by a chosen rule and converts the rules to and from text. order sets
 * aside the entries without file information, sorts pointers to the rest with the comparison that
 * ruleOf picks, and appends the others at the end. The date, kind and size rules fall back to the
 * name when their own keys are equal.
 */
#include "Layout/GroupSort.h"

#include <algorithm>
#include <limits>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

struct SortTexts {
    GroupSort sort;
    std::string_view text;
    std::string_view title;
};

// text and title index this table with the enum value, so its rows must stay in the order of the
// GroupSort cases.
constexpr std::array<SortTexts, 4> kTexts{{
    {GroupSort::name, "name", "Name"},
    {GroupSort::dateModified, "dateModified", "Date Modified"},
    {GroupSort::kind, "kind", "Kind"},
    {GroupSort::size, "size", "Size"},
}};

bool byName(const FileInfo& a, const FileInfo& b) { return localizedStandardLess(a.name, b.name); }

// A file without a date counts as modified in the distant past.
double modifiedOrDistantPast(const FileInfo& info) {
    return info.modified ? info.modified->secondsSinceReferenceDate : -std::numeric_limits<double>::infinity();
}

// Two files without a date compare equal, as both count as negative infinity, and are then ordered
// by name.
bool newestFirst(const FileInfo& a, const FileInfo& b) {
    double da = modifiedOrDistantPast(a);
    double db = modifiedOrDistantPast(b);
    if (da == db) return byName(a, b);
    return da > db;
}

// Compares the categories by their display names, not their enum values, then the extensions, then
// the file names.
bool byKind(const FileInfo& a, const FileInfo& b) {
    auto kindOrder = plainTextCompare(displayName(a.category), displayName(b.category));
    if (kindOrder != 0) return kindOrder < 0;
    auto extensionOrder = plainTextCompare(a.fileExtension(), b.fileExtension());
    if (extensionOrder != 0) return extensionOrder < 0;
    return byName(a, b);
}

bool largestFirst(const FileInfo& a, const FileInfo& b) {
    if (a.size != b.size) return a.size > b.size;
    return byName(a, b);
}

using Rule = bool (*)(const FileInfo&, const FileInfo&);

Rule ruleOf(GroupSort sort) {
    switch (sort) {
        case GroupSort::name: return byName;
        case GroupSort::dateModified: return newestFirst;
        case GroupSort::kind: return byKind;
        case GroupSort::size: return largestFirst;
    }
    // Reached only by a value that matches none of the enum's cases.
    return byName;
}

}  // namespace

std::string_view text(GroupSort sort) { return kTexts[static_cast<std::size_t>(sort)].text; }

std::string_view title(GroupSort sort) { return kTexts[static_cast<std::size_t>(sort)].title; }

// Case matters: "name" is found, while the title "Name" gives nullopt.
std::optional<GroupSort> parseGroupSort(std::string_view text) {
    for (const auto& entry : kTexts) {
        if (entry.text == text) return entry.sort;
    }
    return std::nullopt;
}

std::vector<UUID> order(GroupSort sort, const std::vector<GroupSortEntry>& entries) {
    // Pointers into `entries`, so sorting moves no file information and the input stays as it is.
    // Only entries with info get in, which makes the dereference in the comparison valid.
    std::vector<const GroupSortEntry*> known;
    std::vector<UUID> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.info) known.push_back(&entry);
    }
    Rule rule = ruleOf(sort);
    std::stable_sort(known.begin(), known.end(), [rule](const GroupSortEntry* a, const GroupSortEntry* b) {
        return rule(*a->info, *b->info);
    });
    for (const auto* entry : known) result.push_back(entry->id);
    // This second pass picks up what the first left out, so the result has as many ids as there
    // are entries.
    for (const auto& entry : entries) {
        if (!entry.info) result.push_back(entry.id);
    }
    return result;
}

}  // namespace tesselwick
