#include "Shelf/Model/ShelfSearch.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <unordered_set>

#include "Canvas/BoardDocument.h"
#include "Foundation/SearchFolding.h"
#include "Foundation/TextTrimming.h"
#include "Model/BoardController.h"

namespace tesselwick {

namespace {

std::string_view fileName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Below U+0370 every character folds on its own: a decomposition holds the
// base letter and nonspacing marks only (dropped, however they are reordered),
// and case folding has no context. So names of these characters fold through
// a table made once with the content search's own folding.
constexpr char32_t kTableEnd = 0x370;

const std::array<std::string, kTableEnd>& foldTable() {
    static const std::array<std::string, kTableEnd> table = [] {
        std::array<std::string, kTableEnd> folds;
        for (char32_t c = 0; c < kTableEnd; ++c) {
            char bytes[4];
            int32_t length = 0;
            U8_APPEND_UNSAFE(bytes, length, c);
            folds[c] = foldedForSearch(std::string_view(bytes, static_cast<std::size_t>(length)));
        }
        return folds;
    }();
    return table;
}

// Most names are ASCII: those are searched in place, without making a folded copy.
class Needle {
public:
    explicit Needle(std::string_view query) : folded_(foldedForSearch(query)), isASCII_(isASCII(folded_)) {}

    bool isFoundIn(std::string_view name) const {
        if (!isASCII(name)) return ShelfSearch::folded(name).find(folded_) != std::string::npos;
        // Folding keeps ASCII names ASCII, so they cannot hold another needle.
        if (!isASCII_) return false;
        auto found = std::search(name.begin(), name.end(), folded_.begin(), folded_.end(),
                                 [](char a, char b) { return lowered(a) == b; });
        return found != name.end() || folded_.empty();
    }

private:
    std::string folded_;
    bool isASCII_;
};

// The board's files with a card, outside the collections, whose name holds
// the needle: the `wanted` first by plain path order, so which of them show
// never depends on the file table's order.
std::vector<std::string_view> otherMatches(const BoardController& board, const Needle& needle,
                                           const std::unordered_set<std::string_view>& taken, std::size_t wanted) {
    const auto& cards = board.document().itemByPath();
    // The table's nodes and their paths lie scattered in memory: gather the
    // paths first, then read each name while the next ones are being fetched.
    std::vector<std::string_view> paths;
    paths.reserve(board.infoByPath().size());
    for (const auto& entry : board.infoByPath()) paths.emplace_back(entry.first);
    constexpr std::size_t kAhead = 8;
    std::vector<std::string_view> found;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (index + kAhead < paths.size()) {
            const std::string_view next = paths[index + kAhead];
            __builtin_prefetch(next.data() + next.size() - 1);
        }
        const std::string_view path = paths[index];
        if (needle.isFoundIn(fileName(path)) && cards.contains(path) && !taken.contains(path)) {
            found.push_back(path);
        }
    }
    std::size_t count = std::min(wanted, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), found.end());
    found.resize(count);
    return found;
}

}  // namespace

std::string_view ShelfSearch::trimmed(std::string_view query) { return trimmingSpacesAndTabs(query); }

std::string ShelfSearch::folded(std::string_view text) {
    const auto& table = foldTable();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string result;
    result.reserve(text.size());
    for (int32_t index = 0; index < length;) {
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        // Malformed bytes and later scripts take the whole way.
        if (c < 0 || static_cast<char32_t>(c) >= kTableEnd) return foldedForSearch(text);
        result += table[static_cast<std::size_t>(c)];
    }
    return result;
}

std::vector<std::string> ShelfSearch::matches(const std::vector<ShelfCollection>& collections, std::string_view query,
                                              const BoardController* board) {
    const Needle needle(trimmed(query));
    std::vector<std::string> result;
    // Only matching files need remembering: one that did not match in a
    // collection does not match among the board's other files either.
    std::unordered_set<std::string_view> taken;
    for (const ShelfCollection& collection : collections) {
        for (std::string_view url : collection.urls) {
            if (!needle.isFoundIn(fileName(url)) || !taken.insert(url).second) continue;
            result.emplace_back(url);
            if (result.size() == kLimit) return result;
        }
    }
    if (!board) return result;
    for (std::string_view path : otherMatches(*board, needle, taken, kLimit - result.size())) {
        result.emplace_back(path);
    }
    return result;
}

}  // namespace tesselwick
