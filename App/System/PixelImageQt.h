#pragma once

#include <QImage>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Shows the decoded rows themselves, without a copy: the QImage keeps them alive.
inline QImage qImage(const PixelImagePointer& image) {
    if (!image || image->width() <= 0 || image->height() <= 0) return {};
    auto* keep = new PixelImagePointer(image);
    return QImage(image->bytes(), image->width(), image->height(), image->bytesPerRow(),
                  QImage::Format_ARGB32_Premultiplied, [](void* held) { delete static_cast<PixelImagePointer*>(held); },
                  keep);
}

// The same QImage for the same decoded image while it was shown lately: copies
// scaled from it are kept under the QImage's cacheKey, so a card scrolled back
// into view finds them instead of scaling again. Keeps the latest up to a byte
// budget; each holds its decoded image, so no other can take its address.
// Main thread only.
inline QImage sharedQImage(const PixelImagePointer& image) {
    static constexpr std::int64_t kBudget = 48ll << 20;
    using Order = std::list<const PixelImage*>;
    struct Entry {
        QImage image;
        Order::iterator age;
    };
    static Order order;  // latest first
    static std::unordered_map<const PixelImage*, Entry> entries;
    static std::int64_t bytes = 0;
    if (!image) return {};
    if (auto found = entries.find(image.get()); found != entries.end()) {
        order.splice(order.begin(), order, found->second.age);
        return found->second.image;
    }
    QImage wrapped = qImage(image);
    if (wrapped.isNull() || image->cost() > kBudget) return wrapped;
    while (bytes + image->cost() > kBudget && !order.empty()) {
        bytes -= order.back()->cost();
        entries.erase(order.back());
        order.pop_back();
    }
    order.push_front(image.get());
    entries.emplace(image.get(), Entry{wrapped, order.begin()});
    bytes += image->cost();
    return wrapped;
}

}  // namespace tesselwick
