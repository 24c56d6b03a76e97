#include "Canvas/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesselwick {

namespace {

// Cell numbers stay well inside int64, so x1 - x0 + 1 never overflows.
constexpr double kMaxCellNumber = 4.6e18;

bool hasFiniteEdges(const Rect& rect) {
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.maxX()) &&
           std::isfinite(rect.maxY());
}

}  // namespace

SpatialIndex::SpatialIndex(double cellSize) : cellSize_(cellSize > 0 ? cellSize : 1) {}

std::size_t SpatialIndex::CellHash::operator()(const Cell& cell) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(cell.x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(cell.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

double SpatialIndex::CellRange::cellCount() const {
    // In doubles: the product of two large spans would overflow int64.
    return (static_cast<double>(x1 - x0) + 1) * (static_cast<double>(y1 - y0) + 1);
}

std::optional<SpatialIndex::CellRange> SpatialIndex::cellRange(const Rect& rect) const {
    if (!hasFiniteEdges(rect)) return std::nullopt;
    double edges[4] = {std::floor(rect.minX() / cellSize_), std::floor(rect.minY() / cellSize_),
                       std::floor(rect.maxX() / cellSize_), std::floor(rect.maxY() / cellSize_)};
    for (double edge : edges)
        if (!(std::fabs(edge) <= kMaxCellNumber)) return std::nullopt;
    CellRange range{static_cast<std::int64_t>(edges[0]), static_cast<std::int64_t>(edges[1]),
                    static_cast<std::int64_t>(edges[2]), static_cast<std::int64_t>(edges[3])};
    if (range.x1 < range.x0) range.x1 = range.x0;
    if (range.y1 < range.y0) range.y1 = range.y0;
    return range;
}

void SpatialIndex::insert(const UUID& id, const Rect& frame) {
    auto stored = frames_.find(id);
    if (stored != frames_.end()) {
        if (stored->second == frame) return;
        remove(id);
    }
    frames_.emplace(id, frame);
    enter(id, frame);
}

void SpatialIndex::remove(const UUID& id) {
    auto stored = frames_.find(id);
    if (stored == frames_.end()) return;
    Rect frame = stored->second;
    frames_.erase(stored);
    leave(id, frame);
}

void SpatialIndex::removeAll() {
    cells_.clear();
    frames_.clear();
    oversized_.clear();
}

void SpatialIndex::enter(const UUID& id, const Rect& frame) {
    if (!hasFiniteEdges(frame)) return;
    auto range = cellRange(frame);
    if (!range || range->cellCount() > kMaxCellsPerFrame) {
        oversized_.insert(id);
        return;
    }
    for (std::int64_t x = range->x0; x <= range->x1; ++x)
        for (std::int64_t y = range->y0; y <= range->y1; ++y) cells_[Cell{x, y}].insert(id);
}

void SpatialIndex::leave(const UUID& id, const Rect& frame) {
    if (!hasFiniteEdges(frame)) return;
    if (oversized_.erase(id)) return;
    auto range = cellRange(frame);
    if (!range) return;
    for (std::int64_t x = range->x0; x <= range->x1; ++x) {
        for (std::int64_t y = range->y0; y <= range->y1; ++y) {
            auto cell = cells_.find(Cell{x, y});
            if (cell == cells_.end()) continue;
            cell->second.erase(id);
            if (cell->second.empty()) cells_.erase(cell);
        }
    }
}

std::optional<Rect> SpatialIndex::frame(const UUID& id) const {
    auto stored = frames_.find(id);
    if (stored == frames_.end()) return std::nullopt;
    return stored->second;
}

std::set<UUID> SpatialIndex::query(const Rect& rect) const {
    std::set<UUID> result;
    if (!hasFiniteEdges(rect)) return result;
    auto range = cellRange(rect);
    // Visit the cells only when there are fewer of them than cell entries;
    // otherwise one pass over the frames is cheaper.
    if (range && range->cellCount() <= static_cast<double>(cells_.size())) {
        collectFromCells(*range, rect, result);
    } else {
        collectFromFrames(rect, result);
    }
    return result;
}

std::set<UUID> SpatialIndex::query(Point point) const { return query(Rect(point, Size{0.001, 0.001})); }

void SpatialIndex::collectFromCells(const CellRange& range, const Rect& rect, std::set<UUID>& result) const {
    std::vector<UUID> found;
    for (std::int64_t x = range.x0; x <= range.x1; ++x) {
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            auto cell = cells_.find(Cell{x, y});
            if (cell == cells_.end()) continue;
            for (const UUID& id : cell->second)
                if (frames_.at(id).intersects(rect)) found.push_back(id);
        }
    }
    for (const UUID& id : oversized_)
        if (frames_.at(id).intersects(rect)) found.push_back(id);
    std::sort(found.begin(), found.end());
    result.insert(found.begin(), std::unique(found.begin(), found.end()));
}

void SpatialIndex::collectFromFrames(const Rect& rect, std::set<UUID>& result) const {
    // Non-finite frames are left out, as they are from every cell.
    for (const auto& [id, frame] : frames_)
        if (hasFiniteEdges(frame) && frame.intersects(rect)) result.insert(id);
}

}  // namespace tesselwick
