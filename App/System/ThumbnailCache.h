#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Finished thumbnails by cache key, bounded by total cost and count: the
// least recently used go first.
class ThumbnailCache {
public:
    ThumbnailCache(std::int64_t costLimit, std::size_t countLimit) : costLimit_(costLimit), countLimit_(countLimit) {}

    // A hit counts as a use.
    PixelImagePointer find(const std::string& key);
    void insert(const std::string& key, PixelImagePointer image);

    std::size_t count() const { return entries_.size(); }
    std::int64_t totalCost() const { return totalCost_; }

private:
    struct Entry {
        std::string key;
        PixelImagePointer image;
    };
    void evict();

    std::int64_t costLimit_;
    std::size_t countLimit_;
    std::int64_t totalCost_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace tesselwick
