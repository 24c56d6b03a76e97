#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// The search texts of every index entry end to end in one buffer. One pass over
// contiguous memory tells which entries can hold a word at all, so a query
// scores only those instead of walking every entry's scattered strings.
class EntryTexts {
public:
    void reserve(std::size_t entries);
    // Texts added from here on belong to the next entry.
    void startEntry();
    void add(std::string_view text);

    std::size_t entryCount() const { return starts_.size(); }
    // Ascending indices of every entry with a text that holds `part` byte for
    // byte, and possibly a few more; every entry for an empty part.
    std::vector<std::size_t> holding(std::string_view part) const;

private:
    std::string buffer_;
    std::vector<std::size_t> starts_;  // where each entry's texts begin in buffer_
};

}  // namespace tesselwick
