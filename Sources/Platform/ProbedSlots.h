#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tesselwick {

// Open addressing with linear probing, for the watch tree's flat tables: slots
// in a power-of-two array at most half full. A Slot has `bool isEmpty() const`
// (a default-made one is empty) and `std::size_t hash() const`. Pointers to
// slots hold until the next insertion or erasure.
template <typename Slot>
class ProbedSlots {
public:
    // The first slot in `hash`'s run that `matches`, or nullptr.
    template <typename Matches>
    Slot* find(std::size_t hash, Matches matches) {
        if (slots_.empty()) return nullptr;
        for (std::size_t slot = home(hash); !slots_[slot].isEmpty(); slot = next(slot)) {
            if (matches(slots_[slot])) return &slots_[slot];
        }
        return nullptr;
    }

    // Stores a slot whose key is not stored yet.
    Slot& insert(Slot made) {
        reserve(1);
        std::size_t slot = home(made.hash());
        while (!slots_[slot].isEmpty()) slot = next(slot);
        slots_[slot] = std::move(made);
        ++used_;
        return slots_[slot];
    }

    // Empties a slot `find` returned.
    void erase(Slot& found) {
        std::size_t hole = static_cast<std::size_t>(&found - slots_.data());
        // Later entries of the same run move back into the hole, so no probe stops short.
        for (std::size_t slot = next(hole); !slots_[slot].isEmpty(); slot = next(slot)) {
            const std::size_t wanted = home(slots_[slot].hash());
            const bool staysPut = hole <= slot ? (hole < wanted && wanted <= slot) : (hole < wanted || wanted <= slot);
            if (staysPut) continue;
            slots_[hole] = std::move(slots_[slot]);
            hole = slot;
        }
        slots_[hole] = Slot{};
        --used_;
    }

    // Room for `count` more slots, at most half full.
    void reserve(std::size_t count) {
        std::size_t size = slots_.empty() ? 64 : slots_.size();
        while ((used_ + count) * 2 > size) size *= 2;
        if (size == slots_.size()) return;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        for (Slot& moved : old) {
            if (moved.isEmpty()) continue;
            std::size_t slot = home(moved.hash());
            while (!slots_[slot].isEmpty()) slot = next(slot);
            slots_[slot] = std::move(moved);
        }
    }

    std::size_t size() const { return used_; }

private:
    std::size_t home(std::size_t hash) const { return hash & (slots_.size() - 1); }
    std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace tesselwick
