/*
 * Pairs a list in order of use with a hash map from key to list node, so lookup, refresh and
 * eviction take constant time on average. find and insert move their entry to the front, and
 * insert then drops entries from the back until the limit holds. The stored iterators stay valid
 * because splicing does not move list nodes in memory.
 */
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tesselwick {

// A cache of at most `limit` entries by text key; the least recently used
// entry goes first. Main thread only.
template <typename Value>
class LRUCache {
public:
    explicit LRUCache(std::size_t limit) : limit_(limit) {}

    // The pointer is good until the entry is evicted or cleared, so copy the value before a later
    // insert.
    const Value* find(const std::string& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    void insert(const std::string& key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) {
            it->second->second = std::move(value);
            order_.splice(order_.begin(), order_, it->second);
            return;
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(order_.front().first, order_.begin());
        while (order_.size() > limit_) {
            // The key is read from the node, so the index entry goes first.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    std::size_t count() const { return order_.size(); }
    std::size_t limit() const { return limit_; }
    void clear() {
        index_.clear();
        order_.clear();
    }

private:
    std::size_t limit_;
    std::list<std::pair<std::string, Value>> order_;
    std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> index_;
};

}  // namespace tesselwick
