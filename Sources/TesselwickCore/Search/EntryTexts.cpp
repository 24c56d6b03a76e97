#include "Search/EntryTexts.h"

#include <algorithm>
#include <numeric>

#include <string.h>

namespace tesselwick {

namespace {

// Keeps most hits from running from one text into the next; a hit that still
// does only adds a candidate, which scoring then drops.
constexpr char kSeparator = '\0';

// glibc's memmem skips ahead on pairs of bytes; string_view::find stops at every
// occurrence of the first byte, which in names is often.
std::size_t findFrom(std::string_view text, std::string_view part, std::size_t from) {
    const void* at = memmem(text.data() + from, text.size() - from, part.data(), part.size());
    return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

}  // namespace

void EntryTexts::reserve(std::size_t entries) { starts_.reserve(entries); }

void EntryTexts::startEntry() { starts_.push_back(buffer_.size()); }

void EntryTexts::add(std::string_view text) {
    buffer_ += text;
    buffer_ += kSeparator;
}

std::vector<std::size_t> EntryTexts::holding(std::string_view part) const {
    std::vector<std::size_t> found;
    if (part.empty()) {
        found.resize(starts_.size());
        std::iota(found.begin(), found.end(), std::size_t{0});
        return found;
    }
    const std::string_view all(buffer_);
    auto entry = starts_.begin();
    for (std::size_t at = findFrom(all, part, 0); at != std::string_view::npos;) {
        entry = std::upper_bound(entry, starts_.end(), at) - 1;
        found.push_back(static_cast<std::size_t>(entry - starts_.begin()));
        // One hit is enough: go on from the next entry's texts.
        if (++entry == starts_.end()) break;
        at = findFrom(all, part, *entry);
    }
    return found;
}

}  // namespace tesselwick
