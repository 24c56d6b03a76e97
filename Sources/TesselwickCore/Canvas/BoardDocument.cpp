#include "Canvas/BoardDocument.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Canvas/AscendingLookup.h"

namespace tesselwick {

namespace {

bool isInbox(const CanvasItem& item) { return item.kind == ItemKind::region && item.role == RegionRole::inbox; }

// The path a file card enters in the path index; none for any other item.
const std::string* shownPath(const CanvasItem& item) {
    return item.kind == ItemKind::file && item.path ? &*item.path : nullptr;
}

}  // namespace

BoardDocument::BoardDocument(const std::vector<CanvasItem>& items) {
    for (const CanvasItem& item : items) {
        std::optional<KindKey> was;
        auto [stored, added] = items_.try_emplace(item.id, item);
        if (added) itemsByID_.try_emplace(item.id, &stored->second);
        if (!added) {
            was = KindKey::of(stored->second);
            stored->second = item;
        }
        insertIndexes(stored->second);
        reindexKind(item.id, was, KindKey::of(item));
    }
}

const CanvasItem* BoardDocument::find(const UUID& id) const {
    auto found = itemsByID_.find(id);
    return found == itemsByID_.end() ? nullptr : found->second;
}

const IDSet* BoardDocument::fileCardsOf(const UUID& sourceID) const {
    auto found = fileCardsBySource_.find(sourceID);
    return found == fileCardsBySource_.end() ? nullptr : &found->second;
}

std::optional<CanvasItem> BoardDocument::operator[](const UUID& id) const {
    const CanvasItem* item = find(id);
    if (!item) return std::nullopt;
    return *item;
}

unsigned BoardDocument::changedEntries(const CanvasItem& was, const CanvasItem& is) {
    unsigned changed = 0;
    if (was.isSpatial() != is.isSpatial()) changed |= kSpatialEntry;
    if (isInbox(was) != isInbox(is)) changed |= kInboxEntry;
    if (was.parentID != is.parentID) changed |= kParentEntry | kOffGridEntry;
    if (fitsGrid(was) != fitsGrid(is)) changed |= kOffGridEntry;
    const std::string* wasPath = shownPath(was);
    const std::string* isPath = shownPath(is);
    if (wasPath ? !isPath || *wasPath != *isPath : isPath != nullptr) changed |= kPathEntry;
    return changed;
}

void BoardDocument::insertIndexes(const CanvasItem& item, unsigned entries) {
    if ((entries & kSpatialEntry) && item.isSpatial()) index_.insert(item.id, item.frame);
    if ((entries & kInboxEntry) && isInbox(item)) inboxes_.insert(item.id);
    if ((entries & kParentEntry) && item.parentID) {
        childrenByParent_[*item.parentID].insert(item.id);
        noteJoined(*item.parentID, &item);
    }
    if (entries & kPathEntry)
        if (const std::string* path = shownPath(item)) insertPath(*path, item.id);
    if ((entries & kOffGridEntry) && item.parentID && !fitsGrid(item)) ++offGridChildren_[*item.parentID];
}

void BoardDocument::reserveIndexes(std::size_t count) {
    index_.reserve(index_.count() + count);
    itemByPath_.reserve(itemByPath_.size() + count);
}

void BoardDocument::removeIndexes(const CanvasItem& item, unsigned entries) {
    if (entries & kSpatialEntry) index_.remove(item.id);
    if ((entries & kInboxEntry) && isInbox(item)) inboxes_.erase(item.id);
    if ((entries & kParentEntry) && item.parentID) {
        noteLeft(*item.parentID, &item);
        auto siblings = childrenByParent_.find(*item.parentID);
        if (siblings != childrenByParent_.end()) {
            siblings->second.erase(item.id);
            if (siblings->second.empty()) childrenByParent_.erase(siblings);
        }
    }
    if (entries & kPathEntry)
        if (const std::string* path = shownPath(item)) removePath(*path, item.id);
    if ((entries & kOffGridEntry) && item.parentID && !fitsGrid(item)) {
        auto count = offGridChildren_.find(*item.parentID);
        if (count != offGridChildren_.end() && --count->second == 0) offGridChildren_.erase(count);
    }
}

void BoardDocument::noteJoined(const UUID& region, const CanvasItem* child) {
    if (!readingOrders_.empty() && readingOrders_.contains(region)) joinedOrders_.emplace_back(region, child);
}

void BoardDocument::noteLeft(const UUID& region, const CanvasItem* child) {
    if (!readingOrders_.empty() && readingOrders_.contains(region)) leftOrders_.emplace_back(region, child);
}

// Leavers go first: a joiner may have taken the place in memory of an item
// that left the same region in this edit.
void BoardDocument::settleGridOrders() {
    std::less<const CanvasItem*> before;
    auto byRegion = [&](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && before(a.second, b.second));
    };
    std::sort(leftOrders_.begin(), leftOrders_.end(), byRegion);
    for (auto start = leftOrders_.begin(); start != leftOrders_.end();) {
        auto end = std::find_if(start, leftOrders_.end(), [&](const auto& entry) { return entry.first != start->first; });
        std::vector<const CanvasItem*> left;
        for (auto entry = start; entry != end; ++entry) left.push_back(entry->second);
        std::vector<const CanvasItem*>& kept = readingOrders_.at(start->first);
        std::erase_if(kept, [&](const CanvasItem* item) { return std::binary_search(left.begin(), left.end(), item, before); });
        start = end;
    }
    for (const auto& [region, child] : joinedOrders_) readingOrders_.at(region).push_back(child);
    leftOrders_.clear();
    joinedOrders_.clear();
}

std::string_view BoardDocument::folderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::size_t BoardDocument::pathCountIn(std::string_view folder) const {
    auto found = pathsByFolder_.find(folder);
    return found == pathsByFolder_.end() ? 0 : found->second;
}

void BoardDocument::insertPath(const std::string& path, const UUID& id) {
    auto [entry, added] = itemByPath_.try_emplace(path, id);
    if (added) {
        const std::string_view folder = folderPart(path);
        if (auto counted = pathsByFolder_.find(folder); counted != pathsByFolder_.end())
            ++counted->second;
        else
            pathsByFolder_.emplace(folder, 1);
        return;
    }
    if (entry->second == id) return;
    // A second card of the path: all are kept, and the lowest id answers, so
    // the answer never depends on the order of edits, undo or loading.
    IDSet& cards = cardsBySharedPath_[path];
    if (cards.empty()) cards.insert(entry->second);
    cards.insert(id);
    entry->second = *cards.begin();
}

void BoardDocument::removePath(const std::string& path, const UUID& id) {
    auto entry = itemByPath_.find(path);
    if (entry == itemByPath_.end()) return;
    if (!cardsBySharedPath_.empty()) {
        if (auto shared = cardsBySharedPath_.find(path); shared != cardsBySharedPath_.end()) {
            // Another card still shows the file: the path stays, on the next lowest id.
            shared->second.erase(id);
            entry->second = *shared->second.begin();
            if (shared->second.size() == 1) cardsBySharedPath_.erase(shared);
            return;
        }
    }
    if (entry->second != id) return;
    itemByPath_.erase(entry);
    auto counted = pathsByFolder_.find(folderPart(path));
    if (--counted->second == 0) pathsByFolder_.erase(counted);
}

void BoardDocument::reindexKind(const UUID& id, const std::optional<KindKey>& was, const std::optional<KindKey>& is) {
    if (was == is) return;  // most edits move or resize
    if (was) {
        if (was->kind == ItemKind::region) regions_.erase(id);
        if (was->kind == ItemKind::connector) connectors_.erase(id);
        if (was->kind == ItemKind::file && was->sourceID) {
            auto cards = fileCardsBySource_.find(*was->sourceID);
            if (cards != fileCardsBySource_.end() && cards->second.erase(id) > 0 && cards->second.empty())
                fileCardsBySource_.erase(cards);
        }
        if (was->isCollapsed) --collapsedItems_;
    }
    if (is) {
        if (is->kind == ItemKind::region) regions_.insert(id);
        if (is->kind == ItemKind::connector) connectors_.insert(id);
        if (is->kind == ItemKind::file && is->sourceID) fileCardsBySource_[*is->sourceID].insert(id);
        if (is->isCollapsed) ++collapsedItems_;
    }
}

void BoardDocument::noteZAdded(double z) {
    if (!topZ_) return;
    if (z > *topZ_)
        topZ_ = z;
    else if (!(z <= *topZ_))
        topZ_.reset();  // a NaN on either side: the next maxZ looks again
}

void BoardDocument::noteZRemoved(const CanvasItem& item) {
    // maxZ starts from the first item, so losing that one may change it too.
    if (topZ_ && (!(item.z < *topZ_) || &item == &items_.begin()->second)) topZ_.reset();
}

void BoardDocument::apply(const Edit& edit) { applyChanges(edit.changes, edit.moves, HistoryUse::outside); }

void BoardDocument::apply(Edit&& edit) { applyChanges(edit.changes, edit.moves, HistoryUse::outside); }

bool BoardDocument::breaksMoves(HistoryUse use, const CanvasItem& present, const Edit::Change& change) {
    // A change outside the history is measured by what it leaves; an undone
    // entry by what it left, which redoing it puts back.
    const std::optional<CanvasItem>& kept = use == HistoryUse::outside ? change.after : change.before;
    return !(kept && Edit::sameApartFromOrigin(present, *kept));
}

// Changes and moves are each in ascending id order and walked as one list, so
// the item map and every id set are walked once, each id going in at the end.
template <typename Changes>
void BoardDocument::applyChanges(Changes& changes, const std::vector<Edit::Move>& moves, HistoryUse use) {
    constexpr bool kTakesItems = !std::is_const_v<Changes>;
    const bool pins = use == HistoryUse::outside ? history_.canUndo() || history_.canRedo()
                                                 : use == HistoryUse::undone && history_.canRedo();
    std::vector<CanvasItem> replaced;  // states the history must keep, when it pins
    SortedIDs changed;
    changed.reserve(changes.size() + moves.size());
    std::vector<UUID> parents;
    AscendingLookup<ItemMap> seek(items_, changes.size() + moves.size());
    // Most changes of a big edit share their parents: each is listed once in a row.
    auto noteParent = [&](const std::optional<UUID>& parent) {
        if (parent && (parents.empty() || parents.back() != *parent)) parents.push_back(*parent);
    };
    auto noted = [&](const UUID& id) {
        changed.push_back(id);
        if (!parentsFoundTidy_.empty()) parentsFoundTidy_.erase(id);
    };
    auto move = moves.begin();
    std::vector<std::pair<UUID, Rect>> movedFrames;
    movedFrames.reserve(moves.size());
    SortedIDs moved;  // in ascending order, as moves come
    moved.reserve(moves.size());
    auto nextMoves = [&](const UUID* upTo) {
        for (; move != moves.end() && (!upTo || move->id < *upTo); ++move) {
            auto stored = seek(move->id);
            if (!applyMove(stored, *move, movedFrames)) continue;
            noteParent(stored->second.parentID);
            noted(move->id);
            moved.push_back(move->id);
        }
    };
    // One search per change: the stored item is replaced, removed or added in place.
    for (auto& [id, change] : changes) {
        nextMoves(&id);
        for (const auto* state : {&change.before, &change.after})
            if (*state) noteParent((*state)->parentID);
        auto stored = seek(id);
        bool present = stored != items_.end() && stored->first == id;
        if (knownBounds_ && !keepsKnownBounds(present, change.after)) knownBounds_.reset();
        // An item that keeps its z leaves the top z as it was.
        bool zKept = present && change.after && stored->second.z == change.after->z;
        std::optional<KindKey> was;
        if (present) was = KindKey::of(stored->second);
        // An item that stays is reindexed only where it differs; its
        // spatial entry moves in place.
        unsigned entries = kAllEntries;
        if (present) {
            if (pins && breaksMoves(use, stored->second, change)) replaced.push_back(stored->second);
            if (change.after) entries = changedEntries(stored->second, *change.after);
            removeIndexes(stored->second, entries);
            if (!zKept) noteZRemoved(stored->second);
        }
        if (change.after) {
            auto& after = *change.after;
            if (present) {
                if constexpr (kTakesItems) stored->second = std::move(after);
                else stored->second = after;
            } else {
                if constexpr (kTakesItems) stored = items_.emplace_hint(stored, id, std::move(after));
                else stored = items_.emplace_hint(stored, id, after);
                itemsByID_.try_emplace(id, &stored->second);
                seek.resumeAt(stored);
            }
            insertIndexes(stored->second, entries | kSpatialEntry);
            if (!zKept) noteZAdded(stored->second.z);
            reindexKind(id, was, KindKey::of(stored->second));
        } else if (present) {
            itemsByID_.erase(id);
            seek.resumeAt(items_.erase(stored));
            reindexKind(id, was, std::nullopt);
        }
        noted(id);
    }
    nextMoves(nullptr);
    index_.move(movedFrames);
    if (!replaced.empty()) {
        if (use == HistoryUse::outside)
            history_.pin(replaced);
        else
            history_.pinRedo(replaced);
    }
    if (!parentsFoundTidy_.empty())
        for (const UUID& parent : parents) parentsFoundTidy_.erase(parent);
    settleGridOrders();
    // A collapsed region hides what lies in it, added or not.
    if (collapsedItems_ > 0) knownBounds_.reset();
    if (isInGesture()) gestureTouched_.insert(changed.begin(), changed.end());
    if (!onChange_) {
        dirty_.add(std::move(changed));
        return;
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    ChangeNotice notice{SortedIDRuns::united(changed, parents), {}};
    // A parent named for its members' sake counts as changed, moved or not.
    std::set_difference(moved.begin(), moved.end(), parents.begin(), parents.end(),
                        std::back_inserter(notice.movedOnly));
    dirty_.add(std::move(changed));
    onChange_(notice);
}

// A move keeps every index entry but the spatial one, which moves in place.
// An item no longer on the board, or already there, is passed over.
bool BoardDocument::applyMove(ItemMap::iterator stored, const Edit::Move& move,
                              std::vector<std::pair<UUID, Rect>>& frames) {
    if (stored == items_.end() || stored->first != move.id) return false;
    CanvasItem& item = stored->second;
    if (item.frame.origin == move.to) return false;
    knownBounds_.reset();  // a frame that moves may have set an edge
    item.frame.origin = move.to;
    if (item.isSpatial()) frames.emplace_back(item.id, item.frame);
    return true;
}

Edit BoardDocument::stage(std::string name, const EditBody& body) const {
    Transaction transaction(items_, &itemsByID_, &spareOrigins_);
    body(transaction);
    return std::move(transaction).makeEdit(std::move(name));
}

Edit BoardDocument::perform(std::string name, const EditBody& body) {
    return perform(std::move(name), true, body);
}

Edit BoardDocument::perform(std::string name, bool undoable, const EditBody& body) {
    Edit edit = stage(std::move(name), body);
    if (edit.isEmpty()) return edit;
    if (!undoable) {
        apply(edit);
        return edit;
    }
    applyRecorded(edit);
    history_.push(edit, undoLimit_);
    return edit;
}

bool BoardDocument::commit(std::string name, bool undoable, const EditBody& body) {
    Edit edit = stage(std::move(name), body);
    if (edit.isEmpty()) return false;
    if (!undoable) {
        apply(std::move(edit));
        return true;
    }
    applyRecorded(edit);
    history_.push(edit, undoLimit_);
    return true;
}

}  // namespace tesselwick
