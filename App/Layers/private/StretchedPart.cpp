#include "Layers/private/StretchedPart.h"

#include <algorithm>
#include <cmath>

#include "Layers/LayerPainting.h"

namespace tesselwick {

namespace {

// Larger corners are rare, and their models would cost more than a part per size.
constexpr int kMaxReach = 256;

}  // namespace

std::optional<QPoint> StretchedPart::reach(const LayerState& part, double sx, double sy) {
    if (!part.contents.isNull() || (part.shadowOpacity > 0 && !part.shadowColor.isClear())) return std::nullopt;
    double corner = LayerPainting::isRounded(part) ? part.cornerRadius : 0;
    double border = part.borderWidth > 0 && !part.borderColor.isClear() ? part.borderWidth : 0;
    double across = std::max(corner, border) * sx, down = std::max(corner, border) * sy;
    // A pixel more: a margin for a curve flattened a hair past its corner.
    if (!(across >= 0 && down >= 0 && across < kMaxReach && down < kMaxReach)) return std::nullopt;  // NaN too
    return QPoint(static_cast<int>(std::ceil(across)) + 1, static_cast<int>(std::ceil(down)) + 1);
}

StretchedPart::StretchedPart(QImage model, QPoint reach, QSize size)
    : model_(std::move(model)), reach_(reach), size_(size), row_(static_cast<std::size_t>(std::max(size.width(), 0))) {}

const std::uint32_t* StretchedPart::row(int y) {
    const int modelHeight = model_.height(), modelWidth = model_.width();
    const int from = y < reach_.y() ? y : std::max(y - (size_.height() - modelHeight), reach_.y());
    const auto* source = reinterpret_cast<const std::uint32_t*>(model_.constScanLine(from));
    if (modelWidth == size_.width()) return source;
    if (from == built_) return row_.data();
    // Left corner, the middle pixel repeated, right corner.
    const int right = modelWidth - reach_.x() - 1;
    std::copy(source, source + reach_.x(), row_.begin());
    std::fill(row_.begin() + reach_.x(), row_.end() - right, source[reach_.x()]);
    std::copy(source + reach_.x() + 1, source + modelWidth, row_.end() - right);
    built_ = from;
    return row_.data();
}

}  // namespace tesselwick
