#include "Canvas/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Foundation/Capacity.h"

namespace tesselwick {

namespace {

// Cell numbers stay well inside int64, so x1 - x0 + 1 never overflows.
constexpr double kMaxCellNumber = 4.6e18;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rect's own edges, computed here where every move of a big edit asks for them.
double lowEdge(double origin, double length) { return std::min(origin, origin + length); }
double highEdge(double origin, double length) { return std::max(origin, origin + length); }

bool hasFiniteEdges(const Rect& rect) {
    return std::isfinite(lowEdge(rect.origin.x, rect.size.width)) &&
           std::isfinite(lowEdge(rect.origin.y, rect.size.height)) &&
           std::isfinite(highEdge(rect.origin.x, rect.size.width)) &&
           std::isfinite(highEdge(rect.origin.y, rect.size.height));
}

// floor(value) as a cell number, or false when that lies beyond kMaxCellNumber:
// a truncation corrected below zero, exact for every double in range.
bool cellNumber(double value, std::int64_t& number) {
    if (!(std::fabs(value) <= kMaxCellNumber)) return false;
    number = static_cast<std::int64_t>(value);
    if (static_cast<double>(number) > value) --number;
    return true;
}

template <typename T>
void eraseOne(std::vector<T>& values, T value) {
    auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) return;
    *found = values.back();
    values.pop_back();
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

// Two rectangles overlap with positive area exactly when both have area and
// each one's minimum lies below the other's maximum on both axes; a rectangle
// without area is given NaN edges, which overlap nothing.
SpatialIndex::Edges SpatialIndex::Edges::of(const Rect& rect) {
    Edges edges{rect.minX(), rect.minY(), rect.maxX(), rect.maxY()};
    bool findable = hasFiniteEdges(rect) && edges.minX < edges.maxX && edges.minY < edges.maxY;
    return findable ? edges : Edges{kNaN, kNaN, kNaN, kNaN};
}

std::optional<SpatialIndex::CellRange> SpatialIndex::cellRange(const Rect& rect) const {
    if (!hasFiniteEdges(rect)) return std::nullopt;
    CellRange range;
    if (!cellNumber(lowEdge(rect.origin.x, rect.size.width) / cellSize_, range.x0) ||
        !cellNumber(lowEdge(rect.origin.y, rect.size.height) / cellSize_, range.y0) ||
        !cellNumber(highEdge(rect.origin.x, rect.size.width) / cellSize_, range.x1) ||
        !cellNumber(highEdge(rect.origin.y, rect.size.height) / cellSize_, range.y1))
        return std::nullopt;
    if (range.x1 < range.x0) range.x1 = range.x0;
    if (range.y1 < range.y0) range.y1 = range.y0;
    return range;
}

void SpatialIndex::insert(const UUID& id, const Rect& frame) {
    auto [stored, added] = slotOf_.try_emplace(id, Slot{0});
    if (!added) {
        move(stored->second, frame);
        return;
    }
    Slot slot = stored->second = takeSlot(id);
    frames_[slot] = frame;
    edges_[slot] = Edges::of(frame);
    enter(slot);
}

// A frame that stays within cells of the index leaves only the cells it no
// longer covers and enters only those it newly covers: a card moved to the
// next slot of a grid keeps most of its cells.
void SpatialIndex::move(Slot slot, const Rect& frame) {
    if (frames_[slot] == frame) return;
    const std::optional<CellRange> is = cellRange(frame);
    if (placements_[slot] != Placement::cells || !is || is->cellCount() > kMaxCellsPerFrame) {
        leave(slot);
        frames_[slot] = frame;
        edges_[slot] = Edges::of(frame);
        enter(slot);
        return;
    }
    const CellRange* was = &ranges_[slot];
    auto covers = [](const CellRange& range, std::int64_t x, std::int64_t y) {
        return range.x0 <= x && x <= range.x1 && range.y0 <= y && y <= range.y1;
    };
    for (std::int64_t x = was->x0; x <= was->x1; ++x)
        for (std::int64_t y = was->y0; y <= was->y1; ++y)
            if (!covers(*is, x, y)) leaveCell(Cell{x, y}, slot);
    for (std::int64_t x = is->x0; x <= is->x1; ++x)
        for (std::int64_t y = is->y0; y <= is->y1; ++y)
            if (!covers(*was, x, y)) cells_[Cell{x, y}].push_back(slot);
    ranges_[slot] = *is;
    frames_[slot] = frame;
    edges_[slot] = Edges::of(frame);
}

void SpatialIndex::move(const std::vector<std::pair<UUID, Rect>>& frames) {
    // Entering anew walks the cells in the slots' order; a move in place
    // visits them in the frames' order, an edit's id order, which scatters
    // over memory: entering anew wins once about half the index moves.
    if (frames.size() * 2 < count()) {
        for (const auto& [id, frame] : frames)
            if (auto stored = slotOf_.find(id); stored != slotOf_.end()) move(stored->second, frame);
        return;
    }
    for (const auto& [id, frame] : frames) {
        auto stored = slotOf_.find(id);
        if (stored == slotOf_.end()) continue;
        frames_[stored->second] = frame;
        edges_[stored->second] = Edges::of(frame);
    }
    reenterAll();
}

// The cells keep their memory: most are entered again at once. Slots go in
// in their own order, which follows the order the frames came in, so
// neighbouring slots mostly share cells.
void SpatialIndex::reenterAll() {
    for (auto& [cell, slots] : cells_) slots.clear();
    aside_.clear();
    for (Slot slot = 0; slot < ids_.size(); ++slot)
        if (held_[slot]) enter(slot);
    std::vector<Cell> emptied;
    for (const auto& [cell, slots] : cells_)
        if (slots.empty()) emptied.push_back(cell);
    for (const Cell& cell : emptied) cells_.erase(cell);
}

void SpatialIndex::leaveCell(const Cell& at, Slot slot) {
    auto cell = cells_.find(at);
    if (cell == cells_.end()) return;
    eraseOne(cell->second, slot);
    if (cell->second.empty()) cells_.erase(cell);
}

void SpatialIndex::reserve(std::size_t count) {
    slotOf_.reserve(count);
    growVector(ids_, count);
    growVector(held_, count);
    growVector(frames_, count);
    growVector(ranges_, count);
    growVector(edges_, count);
    growVector(placements_, count);
    growVector(seen_, count);
}

SpatialIndex::Slot SpatialIndex::takeSlot(const UUID& id) {
    if (!freeSlots_.empty()) {
        Slot slot = freeSlots_.back();
        freeSlots_.pop_back();
        ids_[slot] = id;
        held_[slot] = true;
        return slot;
    }
    ids_.push_back(id);
    held_.push_back(true);
    frames_.emplace_back();
    ranges_.emplace_back();
    edges_.push_back(Edges::of(Rect()));
    placements_.push_back(Placement::nowhere);
    seen_.push_back(0);
    return static_cast<Slot>(ids_.size() - 1);
}

void SpatialIndex::remove(const UUID& id) {
    auto stored = slotOf_.find(id);
    if (stored == slotOf_.end()) return;
    Slot slot = stored->second;
    slotOf_.erase(stored);
    leave(slot);
    edges_[slot] = Edges::of(Rect());
    held_[slot] = false;
    freeSlots_.push_back(slot);
}

void SpatialIndex::removeAll() {
    ids_.clear();
    held_.clear();
    frames_.clear();
    ranges_.clear();
    edges_.clear();
    placements_.clear();
    freeSlots_.clear();
    slotOf_.clear();
    cells_.clear();
    aside_.clear();
    seen_.clear();
    stamp_ = 0;
}

void SpatialIndex::enter(Slot slot) {
    auto range = cellRange(frames_[slot]);
    if (!hasFiniteEdges(frames_[slot])) {
        placements_[slot] = Placement::nowhere;
    } else if (!range || range->cellCount() > kMaxCellsPerFrame) {
        placements_[slot] = Placement::aside;
        aside_.push_back(slot);
    } else {
        placements_[slot] = Placement::cells;
        ranges_[slot] = *range;
        for (std::int64_t x = range->x0; x <= range->x1; ++x)
            for (std::int64_t y = range->y0; y <= range->y1; ++y) cells_[Cell{x, y}].push_back(slot);
    }
}

void SpatialIndex::leave(Slot slot) {
    Placement placement = std::exchange(placements_[slot], Placement::nowhere);
    if (placement == Placement::aside) eraseOne(aside_, slot);
    if (placement != Placement::cells) return;
    const CellRange range = ranges_[slot];
    for (std::int64_t x = range.x0; x <= range.x1; ++x)
        for (std::int64_t y = range.y0; y <= range.y1; ++y) leaveCell(Cell{x, y}, slot);
}

std::optional<Rect> SpatialIndex::frame(const UUID& id) const {
    auto stored = slotOf_.find(id);
    if (stored == slotOf_.end()) return std::nullopt;
    return frames_[stored->second];
}

std::vector<UUID> SpatialIndex::query(const Rect& rect) const {
    std::vector<UUID> result;
    if (!hasFiniteEdges(rect)) return result;
    Edges edges = Edges::of(rect);
    if (std::isnan(edges.minX)) return result;  // no area, so it overlaps nothing
    auto range = cellRange(rect);
    // Visit the cells only when there are fewer of them than cell entries;
    // otherwise one pass over the frames is cheaper.
    if (range && range->cellCount() <= static_cast<double>(cells_.size())) {
        collectFromCells(*range, edges, result);
    } else {
        collectFromSlots(edges, result);
    }
    return result;
}

std::vector<UUID> SpatialIndex::query(Point point) const { return query(Rect(point, Size{0.001, 0.001})); }

std::uint32_t SpatialIndex::nextStamp() const {
    if (++stamp_ == 0) {  // wrapped: old marks could match again
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    return stamp_;
}

void SpatialIndex::collectFromCells(const CellRange& range, const Edges& edges, std::vector<UUID>& result) const {
    // A slot appears once in a cell, so one cell needs no marks.
    const bool oneCell = range.x0 == range.x1 && range.y0 == range.y1;
    const std::uint32_t stamp = oneCell ? 0 : nextStamp();
    for (std::int64_t x = range.x0; x <= range.x1; ++x) {
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            auto cell = cells_.find(Cell{x, y});
            if (cell == cells_.end()) continue;
            for (Slot slot : cell->second) {
                if (!oneCell) {
                    if (seen_[slot] == stamp) continue;
                    seen_[slot] = stamp;
                }
                if (edges_[slot].overlaps(edges)) result.push_back(ids_[slot]);
            }
        }
    }
    for (Slot slot : aside_)
        if (edges_[slot].overlaps(edges)) result.push_back(ids_[slot]);
}

void SpatialIndex::collectFromSlots(const Edges& edges, std::vector<UUID>& result) const {
    // Free and non-finite slots have NaN edges and are never found.
    for (std::size_t slot = 0; slot < edges_.size(); ++slot)
        if (edges_[slot].overlaps(edges)) result.push_back(ids_[slot]);
}

}  // namespace tesselwick
