#include <array>

#include "Canvas/BoardDocument.h"
#include "Layout/CardSizing.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

constexpr double kInboxHeight = 104;
constexpr double kInboxZ = -1000;
constexpr double kContentGap = 120;  // between the board's content and a new Inbox or new groups

bool isInboxRegion(const CanvasItem* item) {
    return item && item->kind == ItemKind::region && item->role == RegionRole::inbox;
}

// Room for four document cards in three columns.
double inboxWidth() {
    const std::array<Size, 4> sizes{CardSizing::documentSize, CardSizing::documentSize, CardSizing::documentSize,
                                    CardSizing::documentSize};
    return GroupLayout::pack(sizes, 3, {0, 0}).regionSize.width;
}

}  // namespace

UUID BoardDocument::ensureInbox(Transaction& transaction) const {
    std::optional<UUID> found;
    for (const UUID& id : inboxes_) {
        if (isInboxRegion(transaction.find(id))) {
            found = id;
            break;
        }
    }
    // An Inbox staged earlier in the same edit (a restored one) counts too, so
    // that one edit never leaves two Inboxes.
    for (auto entry = transaction.pending().begin(); !found && entry != transaction.pending().end(); ++entry)
        if (entry->second.after && isInboxRegion(&*entry->second.after)) found = entry->first;
    if (found) {
        expand(*found, transaction);  // opens it clear of its neighbours; nothing when open
        return *found;
    }

    const double width = inboxWidth();
    std::optional<Rect> bounds = contentBounds();
    Point origin = bounds ? Point{bounds->minX() - width - kContentGap, bounds->minY()} : Point{0, 0};
    CanvasItem box = CanvasItem::region(std::string(kInboxTitle), Rect(origin, {width, kInboxHeight}),
                                        CanvasColor::orange);
    box.z = kInboxZ;
    box.role = RegionRole::inbox;
    transaction.set(box);
    return box.id;
}

std::optional<CanvasItem> BoardDocument::inbox() const {
    if (inboxes_.empty()) return std::nullopt;
    return *find(*inboxes_.begin());
}

std::vector<UUID> BoardDocument::inboxFiles() const {
    std::vector<UUID> files;
    if (inboxes_.empty()) return files;
    auto members = childrenByParent_.find(*inboxes_.begin());
    if (members == childrenByParent_.end()) return files;
    for (const UUID& id : members->second) {
        const CanvasItem* item = find(id);
        if (item && item->kind == ItemKind::file) files.push_back(id);
    }
    return files;
}

void BoardDocument::appendAssigned(const Assignments& assignments, const IDSet& preserving,
                                   Transaction& transaction) const {
    // Assignments are keyed in id order, so each destination's cards come in id order.
    std::map<UUID, std::vector<UUID>> byDestination;
    for (const auto& [card, destination] : assignments) byDestination[destination].push_back(card);
    for (const auto& [destination, cards] : byDestination) append(cards, destination, preserving, transaction);
}

Edit BoardDocument::fileInbox(const Assignments& assignments, const std::vector<LayoutGroup>& newGroups,
                              std::string name, const IDSet& preserving) {
    return perform(std::move(name), true, [&](Transaction& transaction) {
        appendAssigned(assignments, preserving, transaction);
        if (!newGroups.empty()) {
            // New groups go right of everything that stays: the Inbox itself and
            // the assigned cards leave.
            std::optional<Rect> bounds;
            for (const auto& [id, item] : items_) {
                if (!item.isSpatial() || item.role == RegionRole::inbox || assignments.contains(id)) continue;
                bounds = bounds ? bounds->united(item.frame) : item.frame.standardized();
            }
            Point origin = bounds ? Point{bounds->maxX() + kContentGap, bounds->minY()} : Point{0, 0};
            std::unordered_map<UUID, Size> sizes;
            for (const LayoutGroup& group : newGroups)
                for (const UUID& member : group.members)
                    if (const CanvasItem* card = transaction.find(member))
                        sizes.insert_or_assign(member, card->frame.standardized().size);
            LayoutResult layout = GroupLayout::layout(newGroups, sizes, origin);
            for (const LayoutResult::Region& region : layout.regions) {
                CanvasItem group = CanvasItem::region(region.title, region.frame, region.color, true);
                group.z = kNewGroupZ;
                transaction.set(group);
                for (const UUID& member : region.members)
                    transaction.update(member, [&](CanvasItem& card) { card.parentID = group.id; });
            }
            for (const auto& [id, point] : layout.origins)
                transaction.update(id, [&](CanvasItem& card) { card.frame.origin = point; });
        }
        // Filing goes for an Inbox that was empty already, too.
        if (!inboxes_.empty() && !holdsItems(*inboxes_.begin(), transaction)) transaction.remove(*inboxes_.begin());
    });
}

void BoardDocument::removeEmptiedInbox(Transaction& transaction) const {
    if (inboxes_.empty()) return;
    const UUID& box = *inboxes_.begin();
    if (childrenByParent_.contains(box) && !holdsItems(box, transaction)) transaction.remove(box);
}

bool BoardDocument::holdsItems(const UUID& region, const Transaction& transaction) const {
    if (auto children = childrenByParent_.find(region); children != childrenByParent_.end())
        for (const UUID& id : children->second)
            if (const CanvasItem* item = transaction.find(id); item && item->parentID == region) return true;
    // Items the same edit put there, such as those lifted out of a deleted region.
    for (const auto& [id, change] : transaction.pending())
        if (change.after && change.after->parentID == region) return true;
    return false;
}

}  // namespace tesselwick
