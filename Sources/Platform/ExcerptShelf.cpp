/*
 * Keeps decoded excerpts in arrival order under one lock, with bytes_ as the running sum of the
 * entries' sizes. put adds at the back and evicts from the front, while take and drop look an
 * entry up by path. Every removal goes through removeAt, which keeps the sum right.
 */
#include "Platform/ExcerptShelf.h"

#include <algorithm>

namespace tesselwick {

namespace {

std::size_t bytesOf(const ExcerptShelf::Excerpt& excerpt) {
    std::size_t bytes = excerpt.document ? excerpt.document->size() : 0;
    if (excerpt.pdf) {
        for (const std::string& page : excerpt.pdf->pages) bytes += page.size();
    }
    return bytes;
}

}  // namespace

void ExcerptShelf::put(const std::string& path, ContentIndex::Stamp stamp, Excerpt excerpt) {
    const std::size_t bytes = bytesOf(excerpt);
    if (bytes > kMaxBytes || (!excerpt.pdf && !excerpt.document)) return;
    std::lock_guard guard(lock_);
    if (auto older = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.path == path; });
        older != kept_.end())
        removeAt(older);
    while (bytes_ + bytes > kMaxBytes) removeAt(kept_.begin());
    kept_.push_back({path, stamp, std::move(excerpt), bytes});
    bytes_ += bytes;
}

std::optional<ExcerptShelf::Excerpt> ExcerptShelf::take(const std::string& path, ContentIndex::Stamp stamp) {
    std::lock_guard guard(lock_);
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& each) { return each.path == path; });
    if (kept == kept_.end()) return std::nullopt;
    std::optional<Excerpt> excerpt;
    // On another stamp the caller gets nothing, and the outdated entry still leaves the shelf.
    if (kept->stamp == stamp) excerpt = std::move(kept->excerpt);
    removeAt(kept);
    return excerpt;
}

void ExcerptShelf::drop(const std::string& path) {
    std::lock_guard guard(lock_);
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& each) { return each.path == path; });
    if (kept != kept_.end()) removeAt(kept);
}

void ExcerptShelf::removeAt(std::deque<Kept>::iterator kept) {
    // Uses the size stored by put, since take may already have moved the excerpt out.
    bytes_ -= kept->bytes;
    kept_.erase(kept);
}

}  // namespace tesselwick
