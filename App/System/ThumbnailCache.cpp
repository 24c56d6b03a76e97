/*
 * Keeps images in a list ordered by use, with a map from key to list position so that a lookup
 * needs no scan. The list, the map and the running cost must change together.
 */
#include "System/ThumbnailCache.h"

namespace tesselwick {

PixelImagePointer ThumbnailCache::find(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    // splice moves the node itself, so the iterator held in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

void ThumbnailCache::insert(const std::string& key, PixelImagePointer image) {
    if (!image) return;
    if (auto found = index_.find(key); found != index_.end()) {
        totalCost_ -= found->second->image->cost();
        entries_.erase(found->second);
        index_.erase(found);
    }
    totalCost_ += image->cost();
    entries_.push_front(Entry{key, std::move(image)});
    index_[key] = entries_.begin();
    evict();
}

void ThumbnailCache::evict() {
    // The newest entry stays even when it alone is over the limit.
    while (entries_.size() > 1 && (totalCost_ > costLimit_ || entries_.size() > countLimit_)) {
        totalCost_ -= entries_.back().image->cost();
        // The key is read from the node, so this must precede pop_back.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

}  // namespace tesselwick
