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
    struct Piece {
        std::size_t offset;
        std::size_t size;
    };

public:
    // Views of several texts of one entry, such as its name words.
    class List {
    public:
        List(const char* base, const Piece* begin, const Piece* end) : base_(base), begin_(begin), end_(end) {}
        template <typename Test>
        bool any(Test test) const {
            for (const Piece* piece = begin_; piece != end_; ++piece) {
                if (test(std::string_view(base_ + piece->offset, piece->size))) return true;
            }
            return false;
        }

    private:
        const char* base_;
        const Piece* begin_;
        const Piece* end_;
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
    Piece append(std::string_view text);
    // Where `part` lies within the text of `whole`, or appended when it does not.
    Piece within(const Piece& whole, std::string_view part);

    struct Record {
        Piece name;
        Piece path;
        Piece content;
        std::uint32_t firstWord;
        std::uint32_t firstTag;
        std::uint32_t end;
    };

    std::string buffer_;
    std::vector<Piece> lists_;  // every entry's name words, then its tags
    std::vector<Record> records_;
};

}  // namespace tesselwick
