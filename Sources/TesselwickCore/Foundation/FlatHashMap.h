#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tesselwick {

// A hash table with open addressing and linear probing. Its entries sit in one
// array, so a look-up reads one or two cache lines, and growing moves entries
// in one pass over that array rather than chasing a node per entry; a large
// node-based table spends most of a bulk insert on exactly that chase.
//
// Erasing shifts the rest of the probe run back, so no tombstones pile up.
// Any insert may move every entry and erasing moves some: keep keys, never
// references or iterators, across either. The order of iteration carries no
// meaning.
template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<>>
class FlatHashMap {
public:
    using value_type = std::pair<Key, Value>;

    template <bool IsConst>
    class Iterator {
    public:
        using Map = std::conditional_t<IsConst, const FlatHashMap, FlatHashMap>;
        using iterator_category = std::forward_iterator_tag;
        using value_type = FlatHashMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<IsConst, const value_type&, value_type&>;
        using pointer = std::conditional_t<IsConst, const value_type*, value_type*>;

        Iterator() = default;
        Iterator(Map* map, std::size_t slot) : map_(map), slot_(slot) { skipEmpty(); }
        operator Iterator<true>() const
            requires(!IsConst)
        {
            return Iterator<true>(map_, slot_);
        }

        reference operator*() const { return map_->entries_[slot_]; }
        pointer operator->() const { return &map_->entries_[slot_]; }
        Iterator& operator++() {
            ++slot_;
            skipEmpty();
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_; }

    private:
        friend class FlatHashMap;
        void skipEmpty() {
            while (slot_ < map_->tags_.size() && map_->tags_[slot_] == kEmpty) ++slot_;
        }
        Map* map_ = nullptr;
        std::size_t slot_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    FlatHashMap() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, tags_.size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, tags_.size()); }

    // Room for `count` entries without growing on the way.
    void reserve(std::size_t count) {
        if (count <= capacityFor(tags_.size())) return;
        std::size_t slots = kMinSlots;
        while (capacityFor(slots) < count) slots *= 2;
        rehash(slots);
    }

    void clear() {
        tags_.clear();
        entries_.clear();
        size_ = 0;
    }
    // Empties the table but keeps its slots, for a caller that fills it again
    // to about the same size: no new pages to fault in.
    void clearKeepingRoom() {
        std::fill(tags_.begin(), tags_.end(), kEmpty);
        if constexpr (!std::is_trivially_destructible_v<value_type>)
            for (value_type& entry : entries_) entry = value_type();
        size_ = 0;
    }

    template <typename K>
    iterator find(const K& key) {
        return iterator(this, slotOf(key));
    }
    template <typename K>
    const_iterator find(const K& key) const {
        return const_iterator(this, slotOf(key));
    }
    template <typename K>
    bool contains(const K& key) const {
        return slotOf(key) != tags_.size();
    }
    template <typename K>
    std::size_t count(const K& key) const {
        return contains(key) ? 1 : 0;
    }
    template <typename K>
    const Value& at(const K& key) const {
        std::size_t slot = slotOf(key);
        if (slot == tags_.size()) throw std::out_of_range("FlatHashMap::at");
        return entries_[slot].second;
    }

    // Asks the memory for the key's home slot ahead of its look-up, so that a
    // run of look-ups overlaps their misses instead of waiting on each in turn.
    template <typename K>
    void prefetch(const K& key) const {
        if (tags_.empty()) return;
        const std::size_t slot = homeOf(tagOf(key));
        __builtin_prefetch(&tags_[slot]);
        __builtin_prefetch(&entries_[slot]);
    }

    // Adds the key with a value made from `args` unless it is present; either
    // way answers its entry, and whether it was added.
    template <typename K, typename... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        if (tags_.empty() || size_ + 1 > capacityFor(tags_.size())) rehash(tags_.empty() ? kMinSlots : 2 * tags_.size());
        const std::uint64_t tag = tagOf(key);
        std::size_t slot = homeOf(tag);
        for (; tags_[slot] != kEmpty; slot = next(slot))
            if (tags_[slot] == tag && Equal{}(entries_[slot].first, key)) return {iterator(this, slot), false};
        tags_[slot] = tag;
        entries_[slot] = value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                    std::forward_as_tuple(std::forward<Args>(args)...));
        ++size_;
        return {iterator(this, slot), true};
    }

    template <typename K>
    Value& operator[](K&& key) {
        return try_emplace(std::forward<K>(key)).first->second;
    }

    void erase(iterator position) { eraseSlot(position.slot_); }
    void erase(const_iterator position) { eraseSlot(position.slot_); }
    template <typename K>
    std::size_t erase(const K& key) {
        std::size_t slot = slotOf(key);
        if (slot == tags_.size()) return 0;
        eraseSlot(slot);
        return 1;
    }

    friend bool operator==(const FlatHashMap& a, const FlatHashMap& b) {
        if (a.size() != b.size()) return false;
        for (const value_type& entry : a) {
            auto found = b.find(entry.first);
            if (found == b.end() || !(found->second == entry.second)) return false;
        }
        return true;
    }

private:
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr std::size_t kMinSlots = 16;

    // At most seven eighths full, so probe runs stay short.
    static std::size_t capacityFor(std::size_t slots) { return slots - slots / 8; }

    // Bit 0 marks a taken slot, so a tag is never kEmpty.
    template <typename K>
    static std::uint64_t tagOf(const K& key) {
        return static_cast<std::uint64_t>(Hash{}(key)) | 1;
    }
    // Fibonacci mixing, so hashes that differ only in their high bits (or an
    // identity hash of integers) still spread over the slots.
    std::size_t homeOf(std::uint64_t tag) const {
        return static_cast<std::size_t>((tag * 0x9E3779B97F4A7C15ULL) >> 32) & (tags_.size() - 1);
    }
    std::size_t next(std::size_t slot) const { return (slot + 1) & (tags_.size() - 1); }

    // The key's slot, or tags_.size() when it is absent.
    template <typename K>
    std::size_t slotOf(const K& key) const {
        if (size_ == 0) return tags_.size();
        const std::uint64_t tag = tagOf(key);
        for (std::size_t slot = homeOf(tag); tags_[slot] != kEmpty; slot = next(slot))
            if (tags_[slot] == tag && Equal{}(entries_[slot].first, key)) return slot;
        return tags_.size();
    }

    void rehash(std::size_t slots) {
        // Both arrays are made before either is swapped in, so a failed
        // allocation leaves the table as it was.
        std::vector<std::uint64_t> tags(slots, kEmpty);
        std::vector<value_type> entries(slots);
        tags_.swap(tags);
        entries_.swap(entries);
        // From here on `tags` and `entries` hold the old arrays.
        for (std::size_t from = 0; from < tags.size(); ++from) {
            if (tags[from] == kEmpty) continue;
            std::size_t slot = homeOf(tags[from]);
            while (tags_[slot] != kEmpty) slot = next(slot);
            tags_[slot] = tags[from];
            entries_[slot] = std::move(entries[from]);
        }
    }

    // Backward-shift deletion: each later entry of the run whose home lies at
    // or before the hole moves into it, so every entry stays reachable from
    // its home without a gap.
    void eraseSlot(std::size_t hole) {
        const std::size_t mask = tags_.size() - 1;
        for (std::size_t slot = next(hole); tags_[slot] != kEmpty; slot = next(slot)) {
            const std::size_t home = homeOf(tags_[slot]);
            if (((slot - home) & mask) < ((slot - hole) & mask)) continue;
            tags_[hole] = tags_[slot];
            entries_[hole] = std::move(entries_[slot]);
            hole = slot;
        }
        tags_[hole] = kEmpty;
        entries_[hole] = value_type();
        --size_;
    }

    std::vector<std::uint64_t> tags_;
    std::vector<value_type> entries_;
    std::size_t size_ = 0;
};

// The keys alone.
template <typename Key, typename Hash = std::hash<Key>, typename Equal = std::equal_to<>>
class FlatHashSet {
public:
    void reserve(std::size_t count) { map_.reserve(count); }
    std::size_t size() const { return map_.size(); }
    // Whether the key was added, as std::unordered_set's insert(...).second.
    template <typename K>
    bool insert(K&& key) {
        return map_.try_emplace(std::forward<K>(key)).second;
    }
    template <typename K>
    bool contains(const K& key) const {
        return map_.contains(key);
    }

private:
    struct Nothing {};
    FlatHashMap<Key, Nothing, Hash, Equal> map_;
};

}  // namespace tesselwick
