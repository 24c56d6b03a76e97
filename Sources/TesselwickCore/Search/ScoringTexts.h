#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// The texts that scoring reads of every index entry, end to end in one buffer
// in index order. Scoring most entries of a large index then walks memory front
// to back instead of chasing each entry's own strings across the heap.
class ScoringTexts {
    struct Slice {
        std::size_t offset;
        std::size_t size;
    };

public:
    // Views of several texts of one entry, such as its name words.
    class List {
    public:
        List(const char* base, const Slice* begin, const Slice* end) : base_(base), begin_(begin), end_(end) {}
        template <typename Test>
        bool any(Test test) const {
            for (const Slice* slice = begin_; slice != end_; ++slice) {
                if (test(std::string_view(base_ + slice->offset, slice->size))) return true;
            }
            return false;
        }

    private:
        const char* base_;
        const Slice* begin_;
        const Slice* end_;
    };

    // One entry's texts, valid while the store is unchanged.
    struct Texts {
        std::string_view name;
        List nameWords;
        std::string_view path;
        std::string_view content;
        List tags;
    };

    void reserve(std::size_t entries);
    void add(std::string_view name, const std::vector<std::string>& nameWords, std::string_view path,
             std::string_view content, const std::vector<std::string>& tags);
    Texts operator[](std::size_t entry) const;

private:
    Slice append(std::string_view text);
    // Where `inner` lies within the text of `whole`, or appended when it does not.
    Slice within(const Slice& whole, std::string_view inner);

    struct Record {
        Slice name;
        Slice path;
        Slice content;
        std::uint32_t firstWord;
        std::uint32_t firstTag;
        std::uint32_t end;
    };

    std::string buffer_;
    std::vector<Slice> lists_;  // every entry's name words, then its tags
    std::vector<Record> records_;
};

}  // namespace tesselwick
