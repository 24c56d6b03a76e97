#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tesselwick {

// A map from inotify watch descriptors to values, kept in one array. The kernel
// hands descriptors out in sequence, so each is its own hash: those added
// together sit side by side and rarely collide. Lookups give pointers that hold
// until the next insertion or erasure.
template <typename Value>
class WatchMap {
public:
    Value* find(int watch) {
        if (watch < 0 || slots_.empty()) return nullptr;
        for (std::size_t slot = home(watch);; slot = next(slot)) {
            if (slots_[slot].watch == watch) return &slots_[slot].value;
            if (slots_[slot].watch == kEmpty) return nullptr;
        }
    }

    // The value of a watch, made from `made` when the watch had none; true when made.
    std::pair<Value*, bool> tryEmplace(int watch, Value made) {
        if (Value* found = find(watch)) return {found, false};
        if ((size_ + 1) * 2 > slots_.size()) grow();
        std::size_t slot = home(watch);
        while (slots_[slot].watch != kEmpty) slot = next(slot);
        slots_[slot] = Slot{watch, std::move(made)};
        ++size_;
        return {&slots_[slot].value, true};
    }

    void erase(int watch) {
        if (!find(watch)) return;
        std::size_t hole = home(watch);
        while (slots_[hole].watch != watch) hole = next(hole);
        // Later entries of the same run move back into the hole, so no lookup stops short.
        for (std::size_t slot = next(hole); slots_[slot].watch != kEmpty; slot = next(slot)) {
            const std::size_t wanted = home(slots_[slot].watch);
            const bool staysPut = hole <= slot ? (hole < wanted && wanted <= slot) : (hole < wanted || wanted <= slot);
            if (staysPut) continue;
            slots_[hole] = std::move(slots_[slot]);
            hole = slot;
        }
        slots_[hole] = Slot{};
        --size_;
    }

    std::size_t size() const { return size_; }

private:
    static constexpr int kEmpty = -1;  // descriptors are never negative

    struct Slot {
        int watch = kEmpty;
        Value value{};
    };

    std::size_t home(int watch) const { return static_cast<std::size_t>(watch) & (slots_.size() - 1); }
    std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

    void grow() {
        const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        for (Slot& moved : old) {
            if (moved.watch == kEmpty) continue;
            std::size_t slot = home(moved.watch);
            while (slots_[slot].watch != kEmpty) slot = next(slot);
            slots_[slot] = std::move(moved);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace tesselwick
