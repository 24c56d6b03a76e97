/*
 * Answers thumbnail requests from a cache or through one generation per key, shared by the callers
 * waiting for it. request records a waiter and queues the key, pump starts queued keys while slots
 * are free, and finish caches the image, answers the waiters and pumps again; cancel can remove a
 * key while it is queued or running. Pixel sizes are read on the workers and posted back to the
 * loop, while icons are looked up directly. The containers have no lock, so they may be touched on
 * the main thread only.
 */
#include "System/ThumbnailProvider.h"

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "Files/FileInfo.h"
#include "Platform/MediaPixelSize.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick {

namespace {

std::shared_ptr<ThumbnailProvider>& sharedSlot() {
    static std::shared_ptr<ThumbnailProvider> provider;
    return provider;
}

// The shortest text that reads back to the same double, in plain digits from
// 1e-4 up to 1e16 (a whole number keeps ".0"), else with an exponent.
std::string shortestDecimal(double value) {
    char buffer[400];
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Fixed notation prints a whole number without a point: 12.0 gives "12", which becomes "12.0"
    // here.
    if (plain && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::optional<tesselwick::Size> readImageHeader(const std::string& path) {
    const bool isImage = TypeIdentifiers::forFile(pathExtension(path)).conforms("public.image");
    return mediaPixelSize(AT_FDCWD, path, isImage);
}

}  // namespace

std::optional<ThumbnailProvider::Size> ThumbnailProvider::sizeFromRawValue(int rawValue) {
    for (Size size : kAllSizes) {
        if (static_cast<int>(size) == rawValue) return size;
    }
    return std::nullopt;
}

// The sizes are tried in ascending order: 300 fails against 256 and gets medium (512), while 2000
// fails against all three and ends at large.
ThumbnailProvider::Size ThumbnailProvider::covering(double needed) {
    for (Size size : kAllSizes) {
        if (static_cast<double>(size) >= needed) return size;
    }
    return Size::large;
}

std::string ThumbnailProvider::cacheKey(const Key& key) {
    std::string text = key.path + "|" + std::to_string(static_cast<int>(key.size)) + "|";
    // A new modification date makes a new key, so the thumbnail of the earlier contents is no
    // longer found and ages out of the cache.
    return text + (key.modified ? shortestDecimal(key.modified->secondsSinceReferenceDate) : "nil");
}

std::shared_ptr<ThumbnailProvider> ThumbnailProvider::make(MainLoop& loop, Workers& workers,
                                                           std::shared_ptr<ThumbnailSource> source,
                                                           std::shared_ptr<FileIconSource> icons,
                                                           PixelSizeReader readPixelSize) {
    return std::make_shared<ThumbnailProvider>(loop, workers, std::move(source), std::move(icons),
                                               std::move(readPixelSize));
}

ThumbnailProvider::ThumbnailProvider(MainLoop& loop, Workers& workers, std::shared_ptr<ThumbnailSource> source,
                                     std::shared_ptr<FileIconSource> icons, PixelSizeReader readPixelSize)
    : loop_(loop),
      workers_(workers),
      source_(std::move(source)),
      icons_(std::move(icons)),
      readPixelSize_(readPixelSize ? std::move(readPixelSize) : PixelSizeReader(readImageHeader)) {}

ThumbnailProvider& ThumbnailProvider::shared() {
    if (!sharedSlot()) throw std::logic_error("the thumbnail provider is used before the app installed it");
    return *sharedSlot();
}

void ThumbnailProvider::installShared(std::shared_ptr<ThumbnailProvider> provider) {
    sharedSlot() = std::move(provider);
}

PixelImagePointer ThumbnailProvider::exactCachedImage(const Key& key) { return cache_.find(cacheKey(key)); }

PixelImagePointer ThumbnailProvider::cachedImage(const Key& key) {
    if (auto image = exactCachedImage(key)) return image;
    // The reverse walk meets the largest smaller size first: a key for large tries medium, then
    // small.
    for (auto size = std::rbegin(kAllSizes); size != std::rend(kAllSizes); ++size) {
        if (static_cast<int>(*size) >= static_cast<int>(key.size)) continue;
        Key smaller = key;
        smaller.size = *size;
        if (auto image = exactCachedImage(smaller)) return image;
    }
    return nullptr;
}

void ThumbnailProvider::request(const Key& key, Owner owner, Completion completion) {
    // On a hit the completion runs before request returns, so callers must be ready for it by
    // then.
    if (auto image = exactCachedImage(key)) {
        completion(std::move(image));
        return;
    }
    // A key in waiters_ is already queued or running, so a further caller just joins its list and
    // no second generation starts.
    if (auto found = waiters_.find(key); found != waiters_.end()) {
        found->second.push_back(Waiter{std::move(owner), std::move(completion)});
        return;
    }
    waiters_[key].push_back(Waiter{std::move(owner), std::move(completion)});
    queue_.push_back(key);
    pump();
}

void ThumbnailProvider::pump() {
    while (inFlight_.size() < static_cast<std::size_t>(kMaxConcurrent) && !queue_.empty()) {
        // Taking from the back serves the newest request first: with A, B and C queued in that
        // order, C starts next.
        Key key = std::move(queue_.back());
        queue_.pop_back();
        if (!waiters_.contains(key)) continue;
        std::weak_ptr<ThumbnailProvider> weak = weak_from_this();
        // The key enters inFlight_ only after start returns. This relies on the source never
        // completing within the call, because finish ignores a key that isn't there. The weak
        // pointer keeps a running generation from holding the provider alive.
        inFlight_[key] = source_->start(key.path, static_cast<int>(key.size), [weak, key](PixelImagePointer image) {
            if (auto self = weak.lock()) self->finish(key, std::move(image));
        });
    }
}

void ThumbnailProvider::finish(const Key& key, PixelImagePointer image) {
    // A cancelled generation's answer is dropped, image or not.
    if (inFlight_.erase(key) == 0) return;
    // A failure isn't cached, so a later request for the same key tries again.
    if (image) cache_.insert(cacheKey(key), image);
    std::vector<Waiter> answered;
    if (auto found = waiters_.find(key); found != waiters_.end()) {
        // The waiters are moved out before any completion runs, so a completion can call request
        // or cancel without changing the list being walked.
        answered = std::move(found->second);
        waiters_.erase(found);
    }
    for (auto& waiter : answered) waiter.completion(image);
    pump();
}

void ThumbnailProvider::cancel(const Key& key, const void* owner) {
    auto found = waiters_.find(key);
    if (found != waiters_.end()) {
        // All of this owner's waiters for the key go at once. A waiter with a null owner never
        // matches, not even a null argument, so cancel can't withdraw it and it keeps the
        // generation wanted.
        std::erase_if(found->second, [&](const Waiter& waiter) { return waiter.owner && waiter.owner.get() == owner; });
        if (!found->second.empty()) return;
        waiters_.erase(found);
    }
    if (auto running = inFlight_.find(key); running != inFlight_.end()) {
        const auto generation = running->second;
        // The key has to leave inFlight_ before pump runs, or its slot would still count as taken.
        inFlight_.erase(running);
        source_->cancel(generation);
        pump();
    }
    std::erase(queue_, key);
}

PixelImagePointer ThumbnailProvider::icon(const std::string& path) {
    // The extension exactly as written: "JPG" and "jpg" are two entries.
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // Only the part after the last dot counts: "b.tar.gz" is cached under "gz" and ".profile"
    // under "profile". A name without a dot, or ending in one, has no key and is looked up each
    // time.
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (!extension.empty()) {
        if (auto found = iconCache_.find(extension); found != iconCache_.end()) return found->second;
    }
    PixelImagePointer image = icons_->icon(path);
    if (!extension.empty()) iconCache_[extension] = image;
    return image;
}

void ThumbnailProvider::pixelSize(const std::string& path, PixelSizeCompletion completion) {
    if (auto found = pixelSizes_.find(path); found != pixelSizes_.end()) {
        completion(found->second);
        return;
    }
    if (auto found = pixelWaiters_.find(path); found != pixelWaiters_.end()) {
        found->second.push_back(std::move(completion));
        return;
    }
    pixelWaiters_[path].push_back(std::move(completion));
    std::weak_ptr<ThumbnailProvider> weak = weak_from_this();
    // The job captures the loop by reference and a copy of the reader, so it touches no provider
    // members off the main thread. The loop must outlive the job, which posts its result even if
    // the provider is gone.
    MainLoop& loop = loop_;
    PixelSizeReader read = readPixelSize_;
    workers_.run(Workers::Priority::utility, [weak, &loop, read, path] {
        auto size = read(path);
        loop.post([weak, path, size] {
            if (auto self = weak.lock()) self->finishPixelSize(path, size);
        });
    });
}

void ThumbnailProvider::finishPixelSize(const std::string& path, std::optional<tesselwick::Size> size) {
    // A size that couldn't be read isn't remembered, so a later call reads the file again.
    if (size) pixelSizes_[path] = *size;
    std::vector<PixelSizeCompletion> completions;
    if (auto found = pixelWaiters_.find(path); found != pixelWaiters_.end()) {
        // As in finish, the list is detached first so that a completion can ask again.
        completions = std::move(found->second);
        pixelWaiters_.erase(found);
    }
    for (auto& completion : completions) completion(size);
}

std::optional<tesselwick::Size> ThumbnailProvider::cachedPixelSize(const std::string& path) const {
    auto found = pixelSizes_.find(path);
    if (found == pixelSizes_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tesselwick
