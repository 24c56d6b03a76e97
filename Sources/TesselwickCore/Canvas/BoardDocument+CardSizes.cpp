/*
 * Gives file cards the sizes a caller's function asks for and tidies the regions around them. Both
 * normalizeCardSizes overloads gather just the cards whose size would change and pass them to
 * applyCardSizes. That drops the cards' history, then sets the sizes, repacks the affected parent
 * regions and separates the top-level regions within one transaction. The order matters, since
 * packing reads the new sizes and separating needs the new region frames.
 */
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/EditNames.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// The region's cards as the transaction holds them, or nothing when any of its
// children is not a file card: such a region keeps its arrangement.
std::optional<std::vector<CanvasItem>> repackableCards(const IDSet& children, const Transaction& transaction) {
    // Holds copies, so that the cards can be sorted and written back without touching what the
    // transaction holds. An empty result is also reported as nothing, which leaves an empty region
    // at its present size.
    std::vector<CanvasItem> cards;
    for (const UUID& id : children) {
        const CanvasItem* child = transaction.find(id);
        if (!child) continue;
        if (child->kind != ItemKind::file) return std::nullopt;
        cards.push_back(*child);
    }
    if (cards.empty()) return std::nullopt;
    return cards;
}

// Counts the different left edges after rounding. Lefts of 20, 20.3 and 260 make two columns, but
// 20 and 21 already count as two.
int distinctColumns(const std::vector<CanvasItem>& cards) {
    std::set<std::int64_t> lefts;
    for (const CanvasItem& card : cards) lefts.insert(clampToInt64(roundHalfAwayFromZero(card.frame.minX())));
    return std::max<int>(1, static_cast<int>(lefts.size()));
}

// Packs the region's cards, in reading order, into as many columns as they stood in.
void repackCards(const CanvasItem& region, std::vector<CanvasItem> cards, Transaction& transaction) {
    // Sorting has to come before the sizes are collected, because sizes, origins and cards are
    // matched by index below.
    std::stable_sort(cards.begin(), cards.end(), BoardDocument::readsBefore);
    std::vector<Size> sizes;
    for (const CanvasItem& card : cards) sizes.push_back(card.frame.size);
    GroupLayout::Packing packing = GroupLayout::pack(sizes, distinctColumns(cards), region.frame.origin);
    for (std::size_t i = 0; i < cards.size() && i < packing.origins.size(); ++i) {
        CanvasItem card = cards[i];
        card.frame.origin = packing.origins[i];
        transaction.set(std::move(card));
    }
    CanvasItem resized = region;
    // Width and height are both replaced, so the old size sets no lower limit.
    resized.frame.size = packing.regionSize;
    transaction.set(std::move(resized));
}

// The size `size` calls for when it differs from the file card's own.
std::optional<Size> newCardSize(const CanvasItem& item, const BoardDocument::CardSizeFunction& size) {
    if (item.kind != ItemKind::file) return std::nullopt;
    std::optional<Size> wanted = size(item);
    if (!wanted) return std::nullopt;
    // An exact comparison: any difference in either dimension counts. Cards already at the wanted
    // size are left out, which is how a second run with the same answers ends with nothing to do.
    if (wanted->width != item.frame.width() || wanted->height != item.frame.height()) return wanted;
    return std::nullopt;
}

}  // namespace

bool BoardDocument::normalizeCardSizes(const CardSizeFunction& size) {
    std::map<UUID, Size> resized;
    for (const auto& [id, item] : items_) {
        // The end position is only a hint. It saves a search when ids arrive in ascending order,
        // and the map comes out the same otherwise.
        if (std::optional<Size> wanted = newCardSize(item, size)) resized.emplace_hint(resized.end(), id, *wanted);
    }
    return applyCardSizes(resized);
}

bool BoardDocument::normalizeCardSizes(const CardSizeFunction& size, const IDSet& candidates) {
    std::map<UUID, Size> resized;
    for (const UUID& id : candidates) {
        const CanvasItem* item = find(id);
        if (!item) continue;
        if (std::optional<Size> wanted = newCardSize(*item, size)) resized.emplace_hint(resized.end(), id, *wanted);
    }
    return applyCardSizes(resized);
}

// Every id in `resized` must exist in items_, as the at() below throws otherwise. Returns false
// only when no size was to change.
bool BoardDocument::applyCardSizes(const std::map<UUID, Size>& resized) {
    if (resized.empty()) return false;
    IDSet cards;
    IDSet parents;  // ordered by id text
    for (const auto& [id, newSize] : resized) {
        cards.insert(id);
        if (const std::optional<UUID>& parent = items_.at(id).parentID) parents.insert(*parent);
    }
    // Undo must never restore an old size.
    forgetHistory(cards);
    Transaction transaction(items_, &itemsByID_);
    for (const auto& [id, newSize] : resized)
        transaction.update(id, [&](CanvasItem& card) { card.frame.size = newSize; });
    for (const UUID& parentID : parents) {
        const CanvasItem* region = transaction.find(parentID);
        // Cards in a collapsed region, or under a parent that is not a region, get their new size
        // but keep their place.
        if (!region || region->kind != ItemKind::region || region->isCollapsed) continue;
        auto children = childrenByParent_.find(parentID);
        if (children == childrenByParent_.end()) continue;
        // One child that is not a file card is enough to leave the whole region unpacked.
        if (auto cardsOfRegion = repackableCards(children->second, transaction))
            repackCards(*region, std::move(*cardsOfRegion), transaction);
    }
    separateTopLevelRegions(transaction);
    Edit edit = transaction.makeEdit(std::string(EditNames::cardSizes));
    if (!edit.isEmpty()) apply(edit);
    return true;
}

}  // namespace tesselwick
