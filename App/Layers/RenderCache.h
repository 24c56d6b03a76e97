#pragma once

#include <QImage>
#include <bit>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>

namespace tesselwick {

// One word mixed into a cache key: word by word rather than byte by byte, as
// painting asks for its keys every frame.
constexpr std::uint64_t mixKey(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdULL;
}
inline std::uint64_t mixKey(std::uint64_t h, double v) { return mixKey(h, std::bit_cast<std::uint64_t>(v)); }

// Images derived while painting and reused across frames and layers: scaled copies
// of contents (mip levels, exact pixel sizes) and blurred shadow shapes. Bounded by
// bytes; the least recently used go first.
class RenderCache {
public:
    static RenderCache& shared();

    // `image` scaled to exactly `size` pixels with smooth filtering; kept from
    // the second ask of that size on.
    QImage scaled(const QImage& image, QSize size);
    // The same pixels as scaled(), kept only if already cached: for a copy made once
    // into an image that is cached itself.
    QImage scaledOnce(const QImage& image, QSize size);
    // The smallest power-of-two reduction of `image` still at least `size` in both sides.
    QImage mipLevel(const QImage& image, QSize size);
    // A cached image under a caller's key, made by `make` when missing.
    template <typename Make>
    QImage lookup(std::uint64_t key, Make make) {
        if (auto* found = find(key)) return *found;
        return store(key, make());
    }

    // The image under a caller's key, or null; the pointer holds while generation() stays the same.
    const QImage* cachedImage(std::uint64_t key) { return find(key); }
    // Changes whenever an image leaves the cache.
    std::uint64_t generation() const { return generation_; }
    // Keeps an image under a caller's key (not when it is larger than the whole cache).
    void insert(std::uint64_t key, QImage image) { store(key, std::move(image)); }

    // Whether `key` was asked for before: an image is worth making on the
    // second ask, on a later frame, as one used once costs more than painting.
    bool askedBefore(std::uint64_t key);
    // Counts the next ask of `key` as its first again.
    void forgetAsk(std::uint64_t key) { asked_.erase(key); }

    void setLimit(std::int64_t bytes) { limit_ = bytes; }
    void clear();

private:
    QImage smoothScaled(const QImage& image, QSize size);

    struct Entry {
        QImage image;
        std::list<std::uint64_t>::iterator age;
    };
    const QImage* find(std::uint64_t key);
    QImage store(std::uint64_t key, QImage image);

    std::unordered_map<std::uint64_t, Entry> entries_;
    std::list<std::uint64_t> ages_;  // most recent first
    std::int64_t bytes_ = 0;
    std::uint64_t generation_ = 0;
    // A frame's looks and copies fit several times over; a zoom's looks at
    // scales passed once are what fills the rest, and at the peak of reading a
    // large board, what the app holds most.
    std::int64_t limit_ = 64ll << 20;
    std::unordered_set<std::uint64_t> asked_;
};

}  // namespace tesselwick
