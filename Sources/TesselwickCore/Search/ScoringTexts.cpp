/*
 * Packs the texts of each entry into one string and describes them by offset and size, sharing
 * bytes where a text already lies inside another. Records are added in call order, so an entry's
 * index is its position in that order. Offsets are stored instead of pointers because the buffer
 * may move as it grows.
 */
#include "Search/ScoringTexts.h"

namespace tesselwick {

void ScoringTexts::reserve(std::size_t entries) { records_.reserve(entries); }

ScoringTexts::Slice ScoringTexts::append(std::string_view text) {
    const Slice slice{buffer_.size(), text.size()};
    buffer_ += text;
    return slice;
}

// The search is relative to `whole`, the result to the buffer: a match 4 bytes into a text at
// offset 100 gives offset 104.
ScoringTexts::Slice ScoringTexts::within(const Slice& whole, std::string_view inner) {
    const std::size_t at = std::string_view(buffer_).substr(whole.offset, whole.size).find(inner);
    if (at == std::string_view::npos) return append(inner);
    return {whole.offset + at, inner.size()};
}

void ScoringTexts::add(std::string_view name, const std::vector<std::string>& nameWords, std::string_view path,
                       std::string_view content, const std::vector<std::string>& tags) {
    Record record{};
    // The name usually ends the path, and its words usually lie within the name.
    record.path = append(path);
    // For path "a/b.txt" stored at 50 and name "b.txt", the name starts at 50 + 7 - 5 = 52.
    record.name = path.ends_with(name) ? Slice{record.path.offset + path.size() - name.size(), name.size()}
                                       : append(name);
    record.content = append(content);
    record.firstWord = static_cast<std::uint32_t>(lists_.size());
    for (const std::string& word : nameWords) lists_.push_back(within(record.name, word));
    record.firstTag = static_cast<std::uint32_t>(lists_.size());
    for (const std::string& tag : tags) lists_.push_back(append(tag));
    // Words fill [firstWord, firstTag) and tags [firstTag, end), so the words must be pushed
    // before the tags.
    record.end = static_cast<std::uint32_t>(lists_.size());
    records_.push_back(record);
}

// The index is not checked and must be below the number of entries added.
ScoringTexts::Texts ScoringTexts::operator[](std::size_t entry) const {
    const Record& record = records_[entry];
    const char* base = buffer_.data();
    const Slice* slices = lists_.data();
    auto view = [&](const Slice& slice) { return std::string_view(base + slice.offset, slice.size); };
    return {view(record.name), List(base, slices + record.firstWord, slices + record.firstTag), view(record.path),
            view(record.content), List(base, slices + record.firstTag, slices + record.end)};
}

}  // namespace tesselwick
