#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Canvas/CanvasItem.h"
#include "Canvas/Edit.h"
#include "Foundation/FlatHashMap.h"

namespace tesselwick {

// The working copy an edit body stages its changes in. The base is the
// document's own item map, shared rather than copied; only the staged entries
// are new. The document does not change while a body runs.
class Transaction {
public:
    // Each entry's `after` holds the staged item, or nothing for a removal;
    // its `before` is filled only when the edit is made, so the entries can
    // become the edit's changes as they are.
    using Pending = std::map<UUID, Edit::Change>;
    // The base's items by id, for look-ups that need no walk down a tree.
    using ItemIndex = FlatHashMap<UUID, const CanvasItem*>;

    // Where an item given only a new origin was and is to be.
    struct StagedMove {
        Point from;
        Point to;
    };
    using StagedMoves = FlatHashMap<UUID, StagedMove>;

    // `spare`, when given, lends a big repack its table of origins and gets it
    // back, emptied, when the transaction ends: an owner that stages edit after
    // edit keeps megabytes of fresh pages from being faulted in each time.
    explicit Transaction(const ItemMap& base, const ItemIndex* index = nullptr, StagedMoves* spare = nullptr)
        : base_(&base), index_(index), spare_(spare) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    const ItemMap& base() const { return *base_; }
    // The whole items staged (and removals). Items only given a new origin
    // with setOrigin are not among them.
    const Pending& pending() const { return pending_; }
    // Whether anything is staged for the item, or at all.
    bool stages(const UUID& id) const { return pending_.contains(id) || moved_.contains(id); }
    bool empty() const { return pending_.empty() && moved_.empty(); }

    // The item as this transaction sees it: the staged entry if any, else the
    // base. nullptr when absent or staged for removal; valid until the next change.
    const CanvasItem* find(const UUID& id) const;
    // The same for an item of the base the caller holds, without looking it up.
    const CanvasItem* read(const CanvasItem& committed) const;
    // The same for a caller that reads no origin: an item only given a new
    // origin with setOrigin reads as in the base, and stays unstaged whole.
    const CanvasItem* readApartFromOrigin(const CanvasItem& committed) const;
    std::optional<CanvasItem> operator[](const UUID& id) const;

    void set(CanvasItem item);
    void remove(const UUID& id);
    // Passes a copy of the item to `body` and stages the result; does nothing,
    // without calling `body`, for an id that is absent or staged for removal.
    void update(const UUID& id, const std::function<void(CanvasItem&)>& body);
    // Stages `item`, as this transaction's find gave it, at a new origin,
    // without copying it: what a repack does to most cards of a big grid.
    void setOrigin(const CanvasItem& item, Point origin) { setOrigin(item.id, item.frame.origin, origin); }
    // The same for a caller that kept the found item's id and origin.
    void setOrigin(const UUID& id, Point found, Point origin);
    // Room for `count` more origins staged with setOrigin, ahead of a repack.
    void reserveOrigins(std::size_t count);

    // Every staged id whose item differs from the base, as one edit, those
    // that only moved as moves. The second form moves the staged items into
    // the edit instead of copying them.
    Edit makeEdit(std::string name) const&;
    Edit makeEdit(std::string name) &&;

private:
    // Fewer origins than this are staged in a table of the transaction's own.
    static constexpr std::size_t kSpareFrom = 1024;

    // Turns a staged origin into a whole staged item, for a caller that needs
    // the item itself.
    const CanvasItem* wholeStaged(StagedMoves::const_iterator staged) const;
    // The staged origins that move their items, in ascending id order.
    std::vector<Edit::Move> movesMade() const;

    const CanvasItem* committed(const UUID& id) const;

    const ItemMap* base_;
    const ItemIndex* index_;
    // Mutable so that find can turn a staged origin into a whole item.
    mutable Pending pending_;
    mutable StagedMoves moved_;  // none of these ids is in pending_
    StagedMoves* spare_ = nullptr;
    bool borrowed_ = false;  // moved_ is the spare's table
};

}  // namespace tesselwick
