/*
 * Puts a stored arrangement back onto the board as one edit. Items other than file cards are
 * replaced by the stored ones, while file cards keep their ids and are matched by path. Connector
 * ends are then mapped to the cards that exist now, dead parent links are cleared, and cards that
 * lost their group go to the Inbox. Each step reads what the earlier ones staged, so their order
 * matters.
 */
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Canvas/Arrangement.h"

namespace tesselwick {

namespace {

// The pointers refer into the `stored` vector, which must stay alive and unchanged while the
// lookups are in use.
struct StoredLookups {
    std::unordered_map<UUID, const CanvasItem*> byID;           // the first item of an id
    std::unordered_map<std::string, const CanvasItem*> byPath;  // the first file card of a path
};

StoredLookups lookups(const std::vector<CanvasItem>& stored) {
    StoredLookups result;
    for (const CanvasItem& item : stored) {
        // emplace ignores a key it already holds, which is what makes the first item win.
        result.byID.emplace(item.id, &item);
        if (item.kind == ItemKind::file && item.path) result.byPath.emplace(*item.path, &item);
    }
    return result;
}

}  // namespace

std::vector<CanvasItem> BoardDocument::arrangement() const { return Arrangement::of(items_); }

std::string BoardDocument::fingerprint(const std::vector<CanvasItem>& items) {
    return Arrangement::fingerprint(items);
}

Edit BoardDocument::restoreArrangement(const std::vector<CanvasItem>& stored, std::string name) {
    const StoredLookups saved = lookups(stored);
    return perform(std::move(name), true, [&](Transaction& transaction) {
        for (const auto& [id, item] : items_)
            if (item.kind != ItemKind::file && !saved.byID.contains(id)) transaction.remove(id);
        // Each stored id is set once, as the lookup holds it.
        for (const CanvasItem& item : stored)
            if (item.kind != ItemKind::file && saved.byID.at(item.id) == &item) transaction.set(item);

        // File cards keep their identity: a card at a stored path takes that
        // card's place; one whose group is gone waits for the Inbox.
        std::unordered_map<std::string, UUID> cardOfPath;
        std::vector<UUID> homeless;
        for (const auto& [id, committed] : items_) {
            const CanvasItem* card = transaction.find(id);
            if (!card || card->kind != ItemKind::file || !card->path) continue;
            if (auto match = saved.byPath.find(*card->path); match != saved.byPath.end()) {
                CanvasItem placed = *card;
                placed.frame = match->second->frame;
                placed.parentID = match->second->parentID;
                placed.z = match->second->z;
                // When several cards share a path, the last one visited receives the connectors.
                cardOfPath.insert_or_assign(*placed.path, id);
                transaction.set(std::move(placed));
            } else if (card->parentID) {
                // The group is looked up in the stored arrangement, not on the board, and an id
                // that now belongs to something other than a region does not count.
                auto parent = saved.byID.find(*card->parentID);
                if (parent == saved.byID.end() || parent->second->kind != ItemKind::region) homeless.push_back(id);
            }
        }

        // Connector ends follow a file card to its new id when it was added again.
        const auto mapEnd = [&](const UUID& end) -> std::optional<UUID> {
            // Say a connector ends at id A, a file card since added again as B. A is no longer
            // found, its stored path leads to B, and B is returned. An end without a path or
            // without a placed card has no match.
            if (transaction.find(end)) return end;
            auto old = saved.byID.find(end);
            if (old == saved.byID.end() || !old->second->path) return std::nullopt;
            auto card = cardOfPath.find(*old->second->path);
            if (card == cardOfPath.end()) return std::nullopt;
            return card->second;
        };
        for (const CanvasItem& connector : stored) {
            if (connector.kind != ItemKind::connector) continue;
            std::vector<UUID> ends;
            bool broken = false;
            for (const std::optional<UUID>& end : {connector.fromID, connector.toID}) {
                if (!end) continue;
                std::optional<UUID> mapped = mapEnd(*end);
                if (mapped)
                    ends.push_back(*mapped);
                else
                    broken = true;
            }
            // One lost end is enough to drop the connector, even if the other end still exists.
            if (broken) {
                transaction.remove(connector.id);
            } else if (!ends.empty()) {
                transaction.update(connector.id, [&](CanvasItem& item) {
                    item.fromID = ends.front();
                    item.toID = ends.back();
                });
            }
        }

        // Takes in committed and staged ids, since restored items may exist only in the
        // transaction. They are collected first so that the updates do not disturb the walk over
        // pending().
        IDSet touched;
        for (const auto& [id, item] : items_) touched.insert(id);
        for (const auto& [id, entry] : transaction.pending()) touched.insert(id);
        for (const UUID& id : touched) {
            const CanvasItem* item = transaction.find(id);
            if (item && item->parentID && !transaction.find(*item->parentID))
                transaction.update(id, [](CanvasItem& orphan) { orphan.parentID.reset(); });
        }

        // Runs last, when parent links are settled; the Inbox is asked for only if a card needs
        // it.
        if (!homeless.empty()) append(homeless, ensureInbox(transaction), {}, transaction);
    });
}

}  // namespace tesselwick
