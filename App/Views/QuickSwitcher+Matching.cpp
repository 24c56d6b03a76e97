/*
 * Finds the boards whose names contain a typed query and decides whether the query could name a
 * new board. Names are first turned into keys, which can be kept between keystrokes. matching
 * returns indices into those keys, so keys and boards must stay in the same order. The overloads
 * that take boards work out the forms they need themselves.
 */
#include <algorithm>

#include "Foundation/CaseFolding.h"
#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"
#include "Views/QuickSwitcher.h"

namespace tesselwick {

namespace {

// Composed after lowercasing, so that an accented letter has the same bytes whether it came as one
// code point or as a letter with a combining mark.
std::string loweredKey(std::string_view text) { return canonicalComposition(lowercased(text)); }

}  // namespace

std::string QuickSwitcher::trimmedQuery(std::string_view query) { return std::string(trimmingSpacesAndTabs(query)); }

std::vector<QuickSwitcher::NameKey> QuickSwitcher::keysOf(const std::vector<BoardRecord>& boards) {
    std::vector<NameKey> keys;
    keys.reserve(boards.size());
    // The composed name orders the results, the lowered one is searched and the folded one detects
    // a name already in use.
    for (const BoardRecord& board : boards)
        keys.push_back({canonicalComposition(board.name), loweredKey(board.name), caseFolded(board.name, false)});
    return keys;
}

// Names that start with the query come first, then those that contain it further in, both groups
// in name order. For Cab, Abacus and Beta, the query "ab" finds 0 and 1 and returns 1, 0.
std::vector<std::size_t> QuickSwitcher::matching(const std::vector<NameKey>& keys, std::string_view query) {
    const std::string q = loweredKey(trimmingSpacesAndTabs(query));
    std::vector<std::size_t> found;
    // A blank query lists all boards in the order given, without sorting.
    if (q.empty()) {
        found.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) found[i] = i;
        return found;
    }
    // Composed UTF-8 on both sides: a byte match falls on whole code points.
    std::vector<char> prefix(keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::size_t at = keys[i].lowered.find(q);
        if (at == std::string::npos) continue;
        prefix[i] = at == 0;
        found.push_back(i);
    }
    // UTF-8 byte order is code-point order.
    std::stable_sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) {
        if (prefix[a] != prefix[b]) return prefix[a] > prefix[b];
        return keys[a].nfc < keys[b].nfc;
    });
    return found;
}

std::vector<BoardRecord> QuickSwitcher::matches(const std::vector<BoardRecord>& boards, std::string_view query) {
    std::vector<NameKey> keys;
    keys.reserve(boards.size());
    // The folded form stays empty because matching does not read it.
    for (const BoardRecord& board : boards) keys.push_back({canonicalComposition(board.name), loweredKey(board.name), {}});
    std::vector<BoardRecord> result;
    for (std::size_t index : matching(keys, query)) result.push_back(boards[index]);
    return result;
}

bool QuickSwitcher::canCreate(const std::vector<NameKey>& keys, std::string_view query) {
    const std::string name = trimmedQuery(query);
    // Line breaks and other white space alone make no name.
    if (trimmingWhitespaceAndNewlines(name).empty()) return false;
    const std::string folded = caseFolded(name, false);
    // Names that differ only in case count as the same: with a board "Plans", the query "plans"
    // cannot create another.
    return std::none_of(keys.begin(), keys.end(), [&](const NameKey& key) { return key.folded == folded; });
}

bool QuickSwitcher::canCreate(const std::vector<BoardRecord>& boards, std::string_view query) {
    const std::string name = trimmedQuery(query);
    if (trimmingWhitespaceAndNewlines(name).empty()) return false;
    const std::string folded = caseFolded(name, false);
    return std::none_of(boards.begin(), boards.end(),
                        [&](const BoardRecord& board) { return caseFolded(board.name, false) == folded; });
}

}  // namespace tesselwick
