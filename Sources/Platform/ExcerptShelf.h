#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "Map/SignalSources.h"
#include "Platform/ContentIndex.h"

namespace tesselwick {

// The excerpts of documents a search decoded before the board's reading came
// to them. The board then finds them held in the index, and takes the
// excerpt here instead of having a helper open the document again. Bounded:
// the oldest go first.
class ExcerptShelf {
public:
    static constexpr std::size_t kMaxBytes = 8u << 20;

    struct Excerpt {
        std::optional<SignalSources::PDFText> pdf;
        std::optional<std::string> document;
    };

    void put(const std::string& path, ContentIndex::Stamp stamp, Excerpt excerpt);
    // The excerpt put for the file as it was at `stamp`, off the shelf.
    std::optional<Excerpt> take(const std::string& path, ContentIndex::Stamp stamp);
    void drop(const std::string& path);

private:
    struct Kept {
        std::string path;
        ContentIndex::Stamp stamp;
        Excerpt excerpt;
        std::size_t bytes;
    };
    void removeAt(std::deque<Kept>::iterator kept);

    std::mutex lock_;
    std::deque<Kept> kept_;  // oldest first; a board's worth at most, so looked through
    std::size_t bytes_ = 0;
};

}  // namespace tesselwick
