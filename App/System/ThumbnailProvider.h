#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.h"
#include "Foundation/Size.h"
#include "Platform/Media/PixelImage.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"
#include "System/FileIconSource.h"
#include "System/ThumbnailCache.h"
#include "System/ThumbnailSource.h"

namespace tesselwick {

// The app's source of file thumbnails, file icons and image pixel sizes. A
// thumbnail is made once however many callers wait for it, at most 12 at a
// time, the most recently requested first, and kept in a bounded cache. Main
// thread only; every callback comes on the main loop.
class ThumbnailProvider : public std::enable_shared_from_this<ThumbnailProvider> {
public:
    // The side of the square box a thumbnail fits, in pixels.
    enum class Size { small = 256, medium = 512, large = 1024 };
    static constexpr Size kAllSizes[] = {Size::small, Size::medium, Size::large};
    static std::optional<Size> sizeFromRawValue(int rawValue);
    // The smallest size at least `needed` pixels long, else large (also for NaN).
    static Size covering(double needed);

    struct Key {
        std::string path;
        Size size = Size::small;
        std::optional<Date> modified;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // "path|512|nil", or the date as seconds since 2001 in its shortest
    // round-trip decimal form with at least one fractional digit.
    static std::string cacheKey(const Key& key);

    using Completion = std::function<void(PixelImagePointer)>;
    using Owner = std::shared_ptr<const void>;
    // Reads an image file's upright pixel size from its header; off the main thread.
    using PixelSizeReader = std::function<std::optional<tesselwick::Size>(const std::string& path)>;

    static constexpr int kMaxConcurrent = 12;
    static constexpr std::int64_t kCacheCostLimit = 536870912;
    static constexpr std::size_t kCacheCountLimit = 6000;

    // `readPixelSize` defaults to the header reader of image files.
    static std::shared_ptr<ThumbnailProvider> make(MainLoop& loop, Workers& workers,
                                                   std::shared_ptr<ThumbnailSource> source,
                                                   std::shared_ptr<FileIconSource> icons,
                                                   PixelSizeReader readPixelSize = {});
    // The instance the app installed at start.
    static ThumbnailProvider& shared();
    static void installShared(std::shared_ptr<ThumbnailProvider> provider);

    // Answers at once from the cache, else after generation (none on failure).
    // The owner is kept until it is answered or cancels.
    void request(const Key& key, Owner owner, Completion completion);
    // Withdraws the owner's interest; the generation stops when nobody is left.
    void cancel(const Key& key, const void* owner);
    PixelImagePointer exactCachedImage(const Key& key);
    // The key's image, else that of the largest smaller size of the same file.
    PixelImagePointer cachedImage(const Key& key);

    // The desktop's icon of the file, cached by the extension as written.
    PixelImagePointer icon(const std::string& path);

    using PixelSizeCompletion = std::function<void(std::optional<tesselwick::Size>)>;
    void pixelSize(const std::string& path, PixelSizeCompletion completion);
    std::optional<tesselwick::Size> cachedPixelSize(const std::string& path) const;

    // Seen by tests: generations running and keys waiting for a slot.
    std::size_t inFlightCount() const { return inFlight_.size(); }
    std::size_t queuedCount() const { return queue_.size(); }

    ThumbnailProvider(MainLoop& loop, Workers& workers, std::shared_ptr<ThumbnailSource> source,
                      std::shared_ptr<FileIconSource> icons, PixelSizeReader readPixelSize);

private:
    struct Waiter {
        Owner owner;
        Completion completion;
    };
    void pump();
    void finish(const Key& key, PixelImagePointer image);
    void finishPixelSize(const std::string& path, std::optional<tesselwick::Size> size);

    MainLoop& loop_;
    Workers& workers_;
    std::shared_ptr<ThumbnailSource> source_;
    std::shared_ptr<FileIconSource> icons_;
    PixelSizeReader readPixelSize_;

    ThumbnailCache cache_{kCacheCostLimit, kCacheCountLimit};
    std::map<Key, std::vector<Waiter>> waiters_;
    std::map<Key, ThumbnailSource::Generation> inFlight_;
    std::vector<Key> queue_;
    std::map<std::string, PixelImagePointer> iconCache_;
    std::map<std::string, tesselwick::Size> pixelSizes_;
    std::map<std::string, std::vector<PixelSizeCompletion>> pixelWaiters_;
};

}  // namespace tesselwick
