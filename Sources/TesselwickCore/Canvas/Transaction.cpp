#include "Canvas/Transaction.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "Canvas/AscendingLookup.h"

namespace tesselwick {

namespace {

// An id's first eight bytes as one number, in the ids' own order.
std::uint64_t leadingHalf(const UUID& id) {
    std::uint64_t value;
    std::memcpy(&value, id.bytes().data(), sizeof value);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
}

bool idBefore(const Edit::Move& a, const Edit::Move& b) { return a.id < b.id; }

// Sorts by id in one pass over buckets of the ids' leading bits, about one id
// a bucket, each bucket then put in order on its own. Ids are random, so
// buckets stay small; ids sharing their leading bits fall back on a sort.
void sortByID(std::vector<Edit::Move>& moves) {
    constexpr std::size_t kSmall = 256;
    if (moves.size() < kSmall) {
        std::sort(moves.begin(), moves.end(), idBefore);
        return;
    }
    const int bits = std::bit_width(moves.size());
    const std::size_t bucketCount = std::size_t(1) << bits;
    auto bucketOf = [bits](const UUID& id) { return std::size_t(leadingHalf(id) >> (64 - bits)); };
    std::vector<std::uint32_t> starts(bucketCount + 1, 0);
    for (const Edit::Move& move : moves) ++starts[bucketOf(move.id) + 1];
    for (std::size_t i = 1; i <= bucketCount; ++i) starts[i] += starts[i - 1];
    std::vector<Edit::Move> sorted(moves.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const Edit::Move& move : moves) sorted[next[bucketOf(move.id)]++] = move;
    for (std::size_t i = 0; i < bucketCount; ++i) {
        auto first = sorted.begin() + starts[i], last = sorted.begin() + starts[i + 1];
        if (last - first > 1) std::sort(first, last, idBefore);
    }
    moves.swap(sorted);
}

// Whether a staged state stays a whole change in the edit. One that only
// moves its item is filed among `moves` instead; one that alters nothing goes.
bool staysWhole(const UUID& id, const CanvasItem* before, const std::optional<CanvasItem>& after,
                std::vector<Edit::Move>& moves) {
    if (before && after && Edit::sameApartFromOrigin(*before, *after)) {
        if (!(before->frame.origin == after->frame.origin))
            moves.push_back({id, before->frame.origin, after->frame.origin});
        return false;
    }
    return before || after;
}

// The base's item of a pending id, the ids asked for in ascending order.
const CanvasItem* baseItem(AscendingLookup<const ItemMap>& seek, const ItemMap& base, const UUID& id) {
    auto found = seek(id);
    return found != base.end() && found->first == id ? &found->second : nullptr;
}

// Two lists of moves in ascending id order as one.
std::vector<Edit::Move> joined(std::vector<Edit::Move> moves, std::vector<Edit::Move> more) {
    if (more.empty()) return moves;
    std::vector<Edit::Move> all;
    all.reserve(moves.size() + more.size());
    std::merge(moves.begin(), moves.end(), more.begin(), more.end(), std::back_inserter(all), idBefore);
    return all;
}

}  // namespace

Transaction::~Transaction() {
    if (!borrowed_) return;
    moved_.clearKeepingRoom();
    std::swap(moved_, *spare_);
}

void Transaction::reserveOrigins(std::size_t count) {
    if (spare_ && !borrowed_ && moved_.empty() && count >= kSpareFrom) {
        std::swap(moved_, *spare_);
        borrowed_ = true;
    }
    moved_.reserve(moved_.size() + count);
}

const CanvasItem* Transaction::read(const CanvasItem& committed) const {
    if (!moved_.empty())
        if (auto staged = moved_.find(committed.id); staged != moved_.end()) return wholeStaged(staged);
    return readApartFromOrigin(committed);
}

const CanvasItem* Transaction::readApartFromOrigin(const CanvasItem& committed) const {
    if (!pending_.empty()) {
        auto staged = pending_.find(committed.id);
        if (staged != pending_.end()) return staged->second.after ? &*staged->second.after : nullptr;
    }
    return &committed;
}

const CanvasItem* Transaction::find(const UUID& id) const {
    if (!pending_.empty()) {
        auto staged = pending_.find(id);
        if (staged != pending_.end()) return staged->second.after ? &*staged->second.after : nullptr;
    }
    if (!moved_.empty())
        if (auto staged = moved_.find(id); staged != moved_.end()) return wholeStaged(staged);
    return committed(id);
}

const CanvasItem* Transaction::committed(const UUID& id) const {
    if (index_) {
        auto found = index_->find(id);
        return found == index_->end() ? nullptr : found->second;
    }
    auto found = base_->find(id);
    return found == base_->end() ? nullptr : &found->second;
}

// Staging a whole item leaves the pointers to every other staged item valid,
// as the map keeps its nodes in place.
const CanvasItem* Transaction::wholeStaged(StagedMoves::const_iterator staged) const {
    const UUID id = staged->first;
    const Point origin = staged->second.to;
    moved_.erase(staged);
    CanvasItem item = base_->at(id);
    item.frame.origin = origin;
    return &pending_[id].after.emplace(std::move(item));
}

std::optional<CanvasItem> Transaction::operator[](const UUID& id) const {
    const CanvasItem* item = find(id);
    if (!item) return std::nullopt;
    return *item;
}

void Transaction::set(CanvasItem item) {
    UUID id = item.id;
    if (!moved_.empty()) moved_.erase(id);
    pending_[id].after = std::move(item);
}

void Transaction::remove(const UUID& id) {
    if (!moved_.empty()) moved_.erase(id);
    pending_[id].after.reset();
}

void Transaction::update(const UUID& id, const std::function<void(CanvasItem&)>& body) {
    const CanvasItem* current = find(id);
    if (!current) return;
    CanvasItem copy = *current;
    body(copy);
    pending_[id].after = std::move(copy);
}

void Transaction::setOrigin(const UUID& id, Point found, Point origin) {
    if (!pending_.empty()) {
        auto staged = pending_.find(id);
        if (staged != pending_.end()) {
            if (staged->second.after) staged->second.after->frame.origin = origin;
            return;
        }
    }
    auto [entry, added] = moved_.try_emplace(id, StagedMove{found, origin});
    if (!added) entry->second.to = origin;
}

std::vector<Edit::Move> Transaction::movesMade() const {
    std::vector<Edit::Move> moves;
    moves.reserve(moved_.size());
    for (const auto& [id, staged] : moved_)
        if (staged.from != staged.to) moves.push_back({id, staged.from, staged.to});
    sortByID(moves);
    return moves;
}

// Pending ids come in ascending order, so each change goes in at the end.
Edit Transaction::makeEdit(std::string name) const& {
    Edit edit(std::move(name));
    std::vector<Edit::Move> wholeMoves;
    AscendingLookup<const ItemMap> seek(*base_, pending_.size());
    for (const auto& [id, staged] : pending_) {
        const CanvasItem* before = baseItem(seek, *base_, id);
        if (!staysWhole(id, before, staged.after, wholeMoves)) continue;
        std::optional<CanvasItem> previous = before ? std::optional<CanvasItem>(*before) : std::nullopt;
        edit.changes.emplace_hint(edit.changes.end(), id, Edit::Change{std::move(previous), staged.after});
    }
    edit.moves = joined(movesMade(), std::move(wholeMoves));
    return edit;
}

// The staged entries that stay whole become the edit's changes in place, so
// a big edit never holds its changes twice.
Edit Transaction::makeEdit(std::string name) && {
    std::vector<Edit::Move> wholeMoves;
    AscendingLookup<const ItemMap> seek(*base_, pending_.size());
    for (auto entry = pending_.begin(); entry != pending_.end();) {
        const CanvasItem* before = baseItem(seek, *base_, entry->first);
        if (!staysWhole(entry->first, before, entry->second.after, wholeMoves)) {
            entry = pending_.erase(entry);
            continue;
        }
        if (before) entry->second.before = *before;
        ++entry;
    }
    std::vector<Edit::Move> moves = joined(movesMade(), std::move(wholeMoves));
    return Edit(std::move(name), std::move(pending_), std::move(moves));
}

}  // namespace tesselwick
