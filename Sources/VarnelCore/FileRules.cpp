/*
 * Checks image sizes, page selections and archive paths, and throws when one breaks its rule. A
 * page selection also comes back as zero-based indexes, and an archive path as a relative path
 * with forward slashes.
 */
#include "VarnelCore/FileRules.h"

#include <charconv>
#include <optional>
#include <unordered_set>

#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::FileRules {
namespace {

constexpr std::int64_t kMaxSide = 32'768;
// Applies on top of the side limit: 32,768 by 2,441 is 79,986,688 pixels and passes, while one
// more row makes 80,019,456 and fails.
constexpr std::int64_t kMaxPixels = 80'000'000;

// A decimal integer with an optional leading "+".
std::optional<std::int64_t> parsePage(std::string_view piece) {
    piece = strings::trimmedBlanks(piece);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    // from_chars takes no plus sign but would read a minus, so "++5" and "+-5" are both turned
    // away here.
    if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // An end short of the last character means trailing text, as in "3x"; a number too large for
    // 64 bits sets the error.
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

[[noreturn]] void failPages(std::int64_t count) {
    throw VarnelError(texts::kPagesPrefix + std::to_string(count) + texts::kPagesSuffix);
}

}  // namespace

void imageSize(std::int64_t width, std::int64_t height) {
    bool sidesFit = width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
    // The sides are tested first, which keeps the product at or below 2^30 and so free of
    // overflow.
    if (!sidesFit || width * height > kMaxPixels) throw VarnelError(texts::kImageSize);
}

// Keeps the order as written and drops repeats: "3,1-3" gives 2, 0, 1. A blank selection means
// every page.
std::vector<std::int64_t> pages(std::string_view ranges, std::int64_t count) {
    std::vector<std::int64_t> result;
    if (strings::trimmedWhitespace(ranges).empty()) {
        for (std::int64_t page = 0; page < count; ++page) result.push_back(page);
        return result;
    }
    std::unordered_set<std::int64_t> seen;
    for (std::string_view part : strings::split(ranges, ',')) {
        auto pieces = strings::split(strings::trimmedBlanks(part), '-');
        if (pieces.size() > 2) failPages(count);
        // A lone number is both the front and the back piece, so "4" becomes the range 4 to 4.
        auto first = parsePage(pieces.front());
        auto last = parsePage(pieces.back());
        // Bounding the range by the page count before the loop stops a huge one from filling
        // memory.
        if (!first || !last || *first < 1 || *first > *last || *last > count) failPages(count);
        for (std::int64_t page = *first; page <= *last; ++page) {
            if (seen.insert(page - 1).second) result.push_back(page - 1);
        }
    }
    return result;
}

std::string safeArchivePath(std::string_view path) {
    std::string slashed(path);
    // Done before splitting, so that "..\x" breaks into components and meets the same tests as
    // "../x".
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    std::vector<std::string_view> components;
    for (std::string_view component : strings::split(slashed, '/')) {
        if (!component.empty()) components.push_back(component);
    }
    // Tested on the whole string, because the empty component before a leading slash has already
    // been dropped.
    if (!slashed.empty() && slashed.front() == '/') throw VarnelError(texts::kUnsafeArchivePath);
    if (slashed.find('\0') != std::string::npos) throw VarnelError(texts::kUnsafeArchivePath);
    for (std::string_view component : components) {
        if (component == "..") throw VarnelError(texts::kUnsafeArchivePath);
    }
    if (components.empty()) throw VarnelError(texts::kEmptyArchivePath);
    // Refuses drive prefixes such as "C:/x"; a colon in a later component is accepted.
    if (components.front().find(':') != std::string_view::npos) throw VarnelError(texts::kUnsafeArchivePath);
    std::string joined;
    for (std::string_view component : components) {
        if (component == ".") continue;
        if (!joined.empty()) joined.push_back('/');
        joined.append(component);
    }
    // A path of single dots, such as "./.", has components but nothing left once they are skipped.
    if (joined.empty()) throw VarnelError(texts::kEmptyArchivePath);
    return joined;
}

}  // namespace varnel::FileRules
