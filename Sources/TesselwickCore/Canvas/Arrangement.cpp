#include "Canvas/Arrangement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "Foundation/FNV1a.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

// Rounded halves away from zero; a value beyond the 64-bit range (which stored
// JSON cannot hold anyway) is clamped, NaN counts as 0. Written into `out`,
// which holds any 64-bit decimal; returns the text.
std::string_view roundedText(double value, std::array<char, 24>& out) {
    const auto [end, error] = std::to_chars(out.data(), out.data() + out.size(),
                                            clampToInt64(roundHalfAwayFromZero(value)));
    return {out.data(), static_cast<std::size_t>(end - out.data())};
}

// Feeds the hash directly, or collects the bytes it would be fed.
struct ByteSink {
    std::string& out;
    void add(std::string_view bytes) { out.append(bytes); }
};

// The frame's four rounded values joined by ",", fed without building the text.
template <typename Sink>
void addFrame(Sink& hash, const Rect& frame) {
    std::array<char, 24> digits;
    hash.add(roundedText(frame.minX(), digits));
    for (double value : {frame.minY(), frame.width(), frame.height()}) {
        hash.add(",");
        hash.add(roundedText(value, digits));
    }
}

template <typename Sink>
void addID(Sink& hash, const UUID& id) {
    if constexpr (std::is_same_v<Sink, ByteSink>) {
        id.appendText(hash.out);
    } else {
        hash.add(id.text());
    }
}

template <typename Sink>
void addItem(Sink& hash, const CanvasItem& item) {
    addID(hash, item.id);
    addFrame(hash, item.frame);
    if (item.parentID) {
        addID(hash, *item.parentID);
    } else {
        hash.add("-");
    }
    hash.add(item.text ? std::string_view(*item.text) : std::string_view());
    hash.add(item.isCollapsed ? "c" : "o");
    if (item.color) hash.add(canvasColorText(*item.color));
}

}  // namespace

std::vector<CanvasItem> Arrangement::of(const ItemMap& items) {
    std::vector<CanvasItem> arrangement;
    arrangement.reserve(items.size());
    // The map is keyed by id, so it already iterates in id text order.
    for (const auto& [id, item] : items) {
        arrangement.push_back(item);
        arrangement.back().bookmark.reset();
    }
    return arrangement;
}

std::string Arrangement::fingerprint(const std::vector<CanvasItem>& items) {
    std::vector<const CanvasItem*> sorted;
    sorted.reserve(items.size());
    for (const CanvasItem& item : items) sorted.push_back(&item);
    // An arrangement comes sorted already.
    auto byID = [](const CanvasItem* a, const CanvasItem* b) { return a->id < b->id; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), byID)) std::stable_sort(sorted.begin(), sorted.end(), byID);
    FNV1a hash;
    for (const CanvasItem* item : sorted) addItem(hash, *item);
    return fingerprintText(hash.value());
}

void Arrangement::appendFingerprintBytes(std::string& out, const CanvasItem& item) {
    ByteSink sink{out};
    addItem(sink, item);
}

std::string Arrangement::fingerprintText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace tesselwick
