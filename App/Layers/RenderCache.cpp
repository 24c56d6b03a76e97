/*
 * Keeps derived images under 64-bit hash keys in a map whose entries point into a list ordered by
 * last use. find() moves a key to the front of that list, and store() evicts from its back until
 * the new image fits. Scaled copies are made from halved mip levels, which are cached themselves.
 */
#include "Layers/RenderCache.h"

#include "Foundation/FNV1a.h"

namespace tesselwick {

namespace {

// The kind keeps mip and scaled entries of one image apart. Qt changes an image's cacheKey when
// its pixels change, so an altered image gets new entries.
std::uint64_t keyOf(const char* kind, std::int64_t imageKey, int a, int b) {
    FNV1a h;
    h.add(kind);
    h.add({reinterpret_cast<const char*>(&imageKey), sizeof imageKey});
    h.add({reinterpret_cast<const char*>(&a), sizeof a});
    h.add({reinterpret_cast<const char*>(&b), sizeof b});
    return h.value();
}

}  // namespace

RenderCache& RenderCache::shared() {
    static RenderCache cache;
    return cache;
}

bool RenderCache::askedBefore(std::uint64_t key) {
    if (asked_.count(key)) return true;
    // Forgetting every key at once bounds the set; a size asked for before then counts as new
    // again.
    if (asked_.size() >= 8192) asked_.clear();
    asked_.insert(key);
    return false;
}

QImage RenderCache::scaled(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty() || size == image.size()) return image;
    const std::uint64_t key = keyOf("scaled", image.cacheKey(), size.width(), size.height());
    if (const QImage* found = find(key)) return *found;
    // Each frame of a zoom asks for new sizes once: kept, they would push the
    // copies still drawn out of the cache and hold its memory at the limit.
    QImage made = smoothScaled(image, size);
    return askedBefore(key) ? store(key, std::move(made)) : made;
}

// Does not record the ask, so it brings no later scaled() closer to keeping its copy. The mip
// level made on the way is still cached.
QImage RenderCache::scaledOnce(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty() || size == image.size()) return image;
    if (const QImage* found = find(keyOf("scaled", image.cacheKey(), size.width(), size.height()))) return *found;
    return smoothScaled(image, size);
}

QImage RenderCache::smoothScaled(const QImage& image, QSize size) {
    return mipLevel(image, size)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage RenderCache::mipLevel(const QImage& image, QSize size) {
    int level = 0;
    int w = image.width(), h = image.height();
    // 1000×600 for a size of 200×150 halves to 500×300, then 250×150, and stops at level 2, as 125
    // would be under 200.
    while (w / 2 >= size.width() && h / 2 >= size.height() && w / 2 > 0 && h / 2 > 0) {
        w /= 2;
        h /= 2;
        ++level;
    }
    if (level == 0) return image;
    return lookup(keyOf("mip", image.cacheKey(), level, 0), [&] {
        // Twice this level's size makes the recursion stop exactly one level up, also where
        // halving dropped an odd pixel, so each level is one halving of the one before.
        QImage previous = level == 1 ? image : mipLevel(image, QSize(w * 2, h * 2));
        return previous.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
}

// The recorded asks stay, so a size drawn before is kept again on its next ask.
void RenderCache::clear() {
    ++generation_;
    entries_.clear();
    ages_.clear();
    bytes_ = 0;
}

const QImage* RenderCache::find(std::uint64_t key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // Splicing moves the node without invalidating the iterator the entry holds.
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return &it->second.image;
}

QImage RenderCache::store(std::uint64_t key, QImage image) {
    std::int64_t size = image.sizeInBytes();
    // Evicting for an image that can never fit would empty the cache for nothing.
    if (size > limit_) return image;
    // With a limit of 100, 90 held and 30 to add, the oldest go until at most 70 remain.
    while (bytes_ + size > limit_ && !ages_.empty()) {
        ++generation_;
        auto old = entries_.find(ages_.back());
        bytes_ -= old->second.image.sizeInBytes();
        entries_.erase(old);
        ages_.pop_back();
    }
    ages_.push_front(key);
    entries_[key] = {image, ages_.begin()};
    bytes_ += size;
    return image;
}

}  // namespace tesselwick
