/*
 * Pushes top-level regions apart until no two are closer than the set spacing, or the move limit
 * is reached. The work happens in a transaction, and the edit is applied only if something
 * changed.
 */
#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/EditNames.h"

namespace tesselwick {

namespace {

struct PlacedRegion {
    UUID id;
    Rect frame;
};

// The comparisons are strict, so frames exactly the gap apart pass and a region just moved clear
// is not moved again.
bool tooClose(const Rect& a, const Rect& b) {
    constexpr double gap = BoardDocument::kRegionSpacing;
    return b.minX() < a.maxX() + gap && a.minX() < b.maxX() + gap && b.minY() < a.maxY() + gap &&
           a.minY() < b.maxY() + gap;
}

}  // namespace

void BoardDocument::separateTopLevelRegions(Transaction& transaction) const {
    // Each pass makes one move at most, then reads and sorts the frames afresh, because a move can
    // change the order and create new conflicts.
    for (int moves = 0; moves < kMaxSeparationMoves; ++moves) {
        std::vector<PlacedRegion> regions;
        for (const UUID& id : regions_) {
            const CanvasItem* current = transaction.find(id);
            if (current && !current->parentID) regions.push_back({id, current->frame});
        }
        std::stable_sort(regions.begin(), regions.end(), [](const PlacedRegion& a, const PlacedRegion& b) {
            if (a.frame.minY() != b.frame.minY()) return a.frame.minY() < b.frame.minY();
            if (a.frame.minX() != b.frame.minX()) return a.frame.minX() < b.frame.minX();
            return a.id < b.id;
        });
        bool moved = false;
        for (std::size_t i = 0; i < regions.size() && !moved; ++i) {
            for (std::size_t j = i + 1; j < regions.size() && !moved; ++j) {
                const Rect& a = regions[i].frame;
                const Rect& b = regions[j].frame;
                if (!tooClose(a, b)) continue;
                // The later region in reading order moves, by the shorter way. If `a` ends at x
                // 100 and `b` starts at 90, dx is 10 plus the spacing; equal distances go down.
                double dx = a.maxX() + kRegionSpacing - b.minX();
                double dy = a.maxY() + kRegionSpacing - b.minY();
                move({regions[j].id}, dx < dy ? Size{dx, 0} : Size{0, dy}, transaction);
                moved = true;
            }
        }
        if (!moved) return;
    }
}

bool BoardDocument::tidyRegionSpacing() {
    Transaction transaction(items_, &itemsByID_);
    separateTopLevelRegions(transaction);
    Edit edit = transaction.makeEdit(std::string(EditNames::spacing));
    if (edit.isEmpty()) return false;
    apply(edit);
    return true;
}

}  // namespace tesselwick
