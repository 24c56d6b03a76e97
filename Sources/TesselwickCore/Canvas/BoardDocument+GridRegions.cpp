#include <algorithm>
#include <cmath>
#include <limits>

#include "Canvas/BoardDocument.h"
#include "Canvas/ItemKindTraits.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

Size sizeOf(const CanvasItem& item) { return {item.frame.width(), item.frame.height()}; }

double square(double value) { return value * value; }

}  // namespace

bool BoardDocument::fitsGrid(const CanvasItem& item) {
    switch (traits(item.kind).gridFit) {
        case GridFit::always: return true;
        case GridFit::atCardWidth: return item.frame.width() == GroupLayout::cardSize.width;
        case GridFit::never: return false;
    }
    return false;
}

bool BoardDocument::isGridRegion(const UUID& id) const {
    const CanvasItem* region = find(id);
    if (!region || region->kind != ItemKind::region || region->isCollapsed) return false;
    return !offGridChildren_.contains(id);
}

double BoardDocument::gridWidth(int columns) { return GroupLayout::regionWidth(columns); }

int BoardDocument::gridColumns(const CanvasItem& region) {
    // Truncated; a non-finite width gives one column (NaN) or the clamp (infinity).
    const double columns =
        (region.frame.width() - 2 * GroupLayout::regionPadding + GroupLayout::cardGap) / GroupLayout::columnPitch;
    return std::max(1, clampToInt(columns));
}

bool BoardDocument::readsBefore(const CanvasItem& a, const CanvasItem& b) {
    const double topA = roundHalfAwayFromZero(a.frame.minY());
    const double topB = roundHalfAwayFromZero(b.frame.minY());
    if (topA != topB) return topA < topB;
    return a.frame.minX() < b.frame.minX();
}

namespace {

// Reading order as a total order: equal places fall back on the ids, as a
// stable sort of the children in id order leaves them.
bool readsInOrder(const CanvasItem& a, const CanvasItem& b) {
    return BoardDocument::readsBefore(a, b) || (!BoardDocument::readsBefore(b, a) && a.id < b.id);
}

bool hasFiniteOrigin(const CanvasItem& item) {
    return std::isfinite(item.frame.minX()) && std::isfinite(item.frame.minY());
}

}  // namespace

// The kept order is walked once: members still in order stay where they
// are, the few out of it (joined or moved) are sorted and merged back in.
// Too many out of order, and a full sort is cheaper.
std::optional<std::vector<UUID>> BoardDocument::keptGridOrder(const UUID& regionID, const IDSet& excluding,
                                                              const Transaction* transaction) const {
    auto kept = readingOrders_.find(regionID);
    if (kept == readingOrders_.end()) return std::nullopt;
    using Member = std::pair<const CanvasItem*, const CanvasItem*>;  // as read, as committed
    std::vector<Member> inOrder, aside;
    std::vector<const CanvasItem*> others;
    inOrder.reserve(kept->second.size());
    for (const CanvasItem* committed : kept->second) {
        const CanvasItem* item = transaction ? transaction->read(*committed) : nullptr;
        if (!item) item = committed;
        if (item->parentID != regionID || (!excluding.empty() && excluding.contains(committed->id))) {
            others.push_back(committed);
            continue;
        }
        // Unordered frames (NaN) leave the order to the sort.
        if (!hasFiniteOrigin(*item)) return std::nullopt;
        if (!inOrder.empty() && !readsInOrder(*inOrder.back().first, *item))
            aside.emplace_back(item, committed);
        else
            inOrder.emplace_back(item, committed);
    }
    if (aside.size() > inOrder.size() / 8 + 8) return std::nullopt;
    auto reads = [](const Member& a, const Member& b) { return readsInOrder(*a.first, *b.first); };
    if (!aside.empty()) {
        std::sort(aside.begin(), aside.end(), reads);
        std::vector<Member> merged(inOrder.size() + aside.size());
        std::merge(inOrder.begin(), inOrder.end(), aside.begin(), aside.end(), merged.begin(), reads);
        inOrder = std::move(merged);
        kept->second.clear();
        for (const Member& member : inOrder) kept->second.push_back(member.second);
        kept->second.insert(kept->second.end(), others.begin(), others.end());
    }
    std::vector<UUID> order;
    order.reserve(inOrder.size());
    for (const Member& member : inOrder) order.push_back(member.first->id);
    return order;
}

std::vector<UUID> BoardDocument::gridOrder(const UUID& regionID, const IDSet& excluding,
                                           const Transaction* transaction) const {
    auto entry = childrenByParent_.find(regionID);
    if (entry == childrenByParent_.end()) return {};
    if (std::optional<std::vector<UUID>> order = keptGridOrder(regionID, excluding, transaction)) return *order;
    // Each member as read and as committed; the others are kept for next time.
    std::vector<std::pair<const CanvasItem*, const CanvasItem*>> members;
    std::vector<const CanvasItem*> others;
    members.reserve(entry->second.size());
    for (const UUID& id : entry->second) {
        const CanvasItem* committed = find(id);
        if (!committed) continue;
        const CanvasItem* item = transaction ? transaction->find(id) : nullptr;
        if (!item) item = committed;
        if (excluding.contains(id) || item->parentID != regionID)
            others.push_back(committed);
        else
            members.emplace_back(item, committed);
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return readsBefore(*a.first, *b.first); });
    std::vector<UUID> order;
    order.reserve(members.size());
    std::vector<const CanvasItem*>& kept = readingOrders_[regionID];
    kept.clear();
    kept.reserve(members.size() + others.size());
    for (const auto& [item, committed] : members) {
        order.push_back(item->id);
        kept.push_back(committed);
    }
    kept.insert(kept.end(), others.begin(), others.end());
    return order;
}

std::size_t BoardDocument::gridInsertionIndex(const UUID& region, Point point, const IDSet& excluding) const {
    return gridInsertionIndex(gridOrder(region, excluding), point);
}

std::size_t BoardDocument::gridInsertionIndex(const std::vector<UUID>& order, Point point) const {
    std::optional<std::size_t> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CanvasItem* item = find(order[i]);
        if (!item) continue;
        // Squared: the same order as the distance, without a square root per card.
        const double distance = square(point.x - item->frame.midX()) + square(point.y - item->frame.midY());
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (!nearest) return 0;
    const Rect& frame = find(order[*nearest])->frame;
    const double dx = (point.x - frame.midX()) / frame.width();
    const double dy = (point.y - frame.midY()) / frame.height();
    const bool horizontal = std::abs(dy) <= std::abs(dx);
    const bool after = horizontal ? dx >= 0 : dy >= 0;
    return *nearest + (after ? 1 : 0);
}

std::optional<Rect> BoardDocument::packGrid(const UUID& regionID, const std::vector<UUID>& order,
                                            const IDSet& floating, Transaction& transaction) const {
    const CanvasItem* region = transaction.find(regionID);
    if (!region) return std::nullopt;
    const Rect before = region->frame;
    // Each card is read once, its place kept beside its size: on a big grid
    // the cards lie far apart in memory, and a second walk would miss again.
    struct Card {
        const CanvasItem* held = nullptr;
        Rect frame;
        bool inRegion = false;
    };
    std::vector<Card> cards;
    std::vector<Size> sizes;
    cards.reserve(order.size());
    sizes.reserve(order.size());
    for (const UUID& id : order) {
        const CanvasItem* held = transaction.find(id);
        if (held) cards.push_back({held, held->frame, held->parentID == regionID});
        else cards.emplace_back();
        sizes.push_back(held ? sizeOf(*held) : GroupLayout::cardSize);
    }
    // Columns beyond the card count stay empty and change nothing, so they are
    // not allocated: a damaged, enormous width costs no memory.
    const std::size_t cardCount = std::max<std::size_t>(order.size(), 1);
    const int columns = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(gridColumns(*region)), cardCount));
    const GroupLayout::Packing packing = GroupLayout::pack(sizes, columns, {before.minX(), before.minY()});
    transaction.reserveOrigins(order.size());

    for (std::size_t i = 0; i < order.size(); ++i) {
        const Card& card = cards[i];
        if (!card.held || floating.contains(order[i])) continue;
        const Rect frame(packing.origins[i], sizes[i]);
        // A card already in its slot is not copied: most of a live drag's repack.
        if (card.inRegion && card.frame == frame) continue;
        if (card.inRegion && card.frame.size == frame.size) {
            transaction.setOrigin(order[i], card.frame.origin, frame.origin);
            continue;
        }
        CanvasItem item = *card.held;
        item.frame = frame;
        item.parentID = regionID;
        transaction.set(std::move(item));
    }
    if (const CanvasItem* held = transaction.find(regionID)) {
        CanvasItem packed = *held;
        packed.frame = packed.frame.standardized();
        packed.frame.size.height = std::max(packing.regionSize.height, GroupLayout::emptyRegionHeight);
        transaction.set(std::move(packed));
    }
    return before;
}

}  // namespace tesselwick
