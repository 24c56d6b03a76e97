#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Foundation/FlatHashMap.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// A uniform grid over the board: each id is entered in every square cell its
// frame covers, so rectangle and point queries look only at nearby ids.
// Ids live in a dense slot table and cells hold small vectors of slots, so a
// query walks flat memory. A query writes scratch marks: one index must not be
// queried from two threads at once.
class SpatialIndex {
public:
    // Frames covering more cells than this are kept aside and tested on every
    // query instead, so one huge frame cannot exhaust memory or time.
    static constexpr double kMaxCellsPerFrame = 65536;

    // `cellSize` must be greater than 0.
    explicit SpatialIndex(double cellSize);

    double cellSize() const { return cellSize_; }
    // The number of ids held, whatever their frames.
    std::size_t count() const { return slotOf_.size(); }
    // The number of cells holding at least one id.
    std::size_t occupiedCellCount() const { return cells_.size(); }

    // Stores or moves an id's frame. A non-finite frame is stored but entered
    // in no cell, so queries never find it.
    void insert(const UUID& id, const Rect& frame);
    // Moves held ids to new frames, as insert does one by one, or when most
    // of the index moves, by entering every frame in fresh cells: cheaper
    // than leaving and entering cell by cell. Ids not held are passed over.
    void move(const std::vector<std::pair<UUID, Rect>>& frames);
    // Room for `count` ids in all, ahead of inserting many.
    void reserve(std::size_t count);
    void remove(const UUID& id);
    void removeAll();

    std::optional<Rect> frame(const UUID& id) const;

    // The ids whose stored frames overlap the rectangle with positive area,
    // each once; the order carries no meaning.
    std::vector<UUID> query(const Rect& rect) const;
    // `query` of the 0.001 × 0.001 square at the point.
    std::vector<UUID> query(Point point) const;

private:
    using Slot = std::uint32_t;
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
    // The edges a query tests, taken once from the stored frame. NaN edges for
    // a slot no query may find: free, non-finite or without area.
    struct Edges {
        double minX, minY, maxX, maxY;
        static Edges of(const Rect& rect);
        bool overlaps(const Edges& other) const {
            return minX < other.maxX && other.minX < maxX && minY < other.maxY && other.minY < maxY;
        }
    };
    enum class Placement : std::uint8_t { nowhere, cells, aside };

    // Absent when the rectangle is not finite or its cell numbers do not fit.
    std::optional<CellRange> cellRange(const Rect& rect) const;
    Slot takeSlot(const UUID& id);
    void enter(Slot slot);
    void leave(Slot slot);
    void leaveCell(const Cell& cell, Slot slot);
    // Stores a new frame for a held slot.
    void move(Slot slot, const Rect& frame);
    // Enters every held slot in cells made anew.
    void reenterAll();
    void collectFromCells(const CellRange& range, const Edges& edges, std::vector<UUID>& result) const;
    void collectFromSlots(const Edges& edges, std::vector<UUID>& result) const;
    std::uint32_t nextStamp() const;

    double cellSize_;
    std::vector<UUID> ids_;              // slot → id
    std::vector<bool> held_;             // slot → whether an id holds it
    std::vector<Rect> frames_;           // slot → stored frame
    std::vector<CellRange> ranges_;      // slot → the cells it is entered in, when in cells
    std::vector<Edges> edges_;           // slot → what queries test
    std::vector<Placement> placements_;  // slot → where it is entered
    std::vector<Slot> freeSlots_;
    FlatHashMap<UUID, Slot> slotOf_;
    FlatHashMap<Cell, std::vector<Slot>, CellHash> cells_;
    std::vector<Slot> aside_;  // finite frames too big for cells
    // Per-slot mark of the last query that saw it, so an id met in several
    // cells is reported once.
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
};

}  // namespace tesselwick
