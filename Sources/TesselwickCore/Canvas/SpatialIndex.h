#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// A uniform grid over the board: each id is entered in every square cell its
// frame covers, so rectangle and point queries look only at nearby ids.
class SpatialIndex {
public:
    // Frames covering more cells than this are kept aside and tested on every
    // query instead, so one huge frame cannot exhaust memory or time.
    static constexpr double kMaxCellsPerFrame = 65536;

    // `cellSize` must be greater than 0.
    explicit SpatialIndex(double cellSize);

    double cellSize() const { return cellSize_; }
    // The number of ids held, whatever their frames.
    std::size_t count() const { return frames_.size(); }
    // The number of cells holding at least one id.
    std::size_t occupiedCellCount() const { return cells_.size(); }

    // Stores or moves an id's frame. A non-finite frame is stored but entered
    // in no cell, so queries never find it.
    void insert(const UUID& id, const Rect& frame);
    void remove(const UUID& id);
    void removeAll();

    std::optional<Rect> frame(const UUID& id) const;

    // The ids whose stored frames overlap the rectangle with positive area.
    std::set<UUID> query(const Rect& rect) const;
    // `query` of the 0.001 × 0.001 square at the point.
    std::set<UUID> query(Point point) const;

private:
    struct Cell {
        std::int64_t x;
        std::int64_t y;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& cell) const noexcept;
    };
    struct CellRange {
        std::int64_t x0, y0, x1, y1;
        double cellCount() const;
    };

    // Absent when the rectangle is not finite or its cell numbers do not fit.
    std::optional<CellRange> cellRange(const Rect& rect) const;
    void enter(const UUID& id, const Rect& frame);
    void leave(const UUID& id, const Rect& frame);
    void collectFromCells(const CellRange& range, const Rect& rect, std::set<UUID>& result) const;
    void collectFromFrames(const Rect& rect, std::set<UUID>& result) const;

    double cellSize_;
    std::unordered_map<Cell, std::unordered_set<UUID>, CellHash> cells_;
    std::unordered_map<UUID, Rect> frames_;
    std::unordered_set<UUID> oversized_;  // finite frames too big for cells
};

}  // namespace tesselwick
