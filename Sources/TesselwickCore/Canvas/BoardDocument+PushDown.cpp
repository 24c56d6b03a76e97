#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

constexpr double kPushReach = 60;       // caught this far above and below a pushing rectangle
constexpr double kPushClearance = 120;  // left between a pushing rectangle and what it pushed
constexpr int kPushCap = 200;           // most rectangles taken in one call

}  // namespace

void BoardDocument::pushDown(const Rect& below, double newBottom, const std::optional<UUID>& parent,
                             const UUID& excluding, const IDSet& preserving, Transaction& transaction) const {
    // Candidates come from the committed table, so items created in this
    // transaction never move; their parent is read through the transaction.
    // Parents don't change during the push, so the siblings are gathered once.
    std::vector<UUID> siblings;
    for (const auto& [id, item] : items_) {
        if (!item.isSpatial() || id == excluding || preserving.contains(id)) continue;
        // A repack staged most cards' origins alone; only their parents count here.
        const CanvasItem* current = transaction.readApartFromOrigin(item);
        std::optional<UUID> currentParent = current ? current->parentID : std::nullopt;
        if (currentParent == parent) siblings.push_back(id);
    }
    std::vector<Rect> stack{Rect(below.minX(), below.minY(), below.width(), newBottom - below.minY())};
    IDSet moved;
    for (int taken = 0; taken < kPushCap && !stack.empty(); ++taken) {
        Rect pusher = stack.back();
        stack.pop_back();
        Rect reach = pusher.insetBy(0, -kPushReach);
        for (const UUID& id : siblings) {
            if (moved.contains(id)) continue;
            const CanvasItem* current = transaction.find(id);
            if (!current) continue;
            Rect frame = current->frame;
            // Nothing above the grown region's old top is pushed, at any depth of the cascade.
            if (frame.minY() < below.minY() || !frame.intersects(reach)) continue;
            double distance = pusher.maxY() + kPushClearance - frame.minY();
            if (!(distance > 0)) continue;
            move({id}, Size{0, distance}, transaction);
            moved.insert(id);
            if (const CanvasItem* pushed = transaction.find(id)) stack.push_back(pushed->frame);
        }
    }
}

}  // namespace tesselwick
