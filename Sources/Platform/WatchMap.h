#pragma once

#include <cstddef>
#include <utility>

#include "Platform/ProbedSlots.h"

namespace tesselwick {

// A map from inotify watch descriptors to values, kept in one array. The kernel
// hands descriptors out in sequence, so each is its own hash: those added
// together sit side by side and rarely collide. Lookups give pointers that hold
// until the next insertion or erasure.
template <typename Value>
class WatchMap {
public:
    Value* find(int watch) {
        Slot* found = slotOf(watch);
        return found ? &found->value : nullptr;
    }

    // The value of a watch, made from `made` when the watch had none; true when made.
    std::pair<Value*, bool> tryEmplace(int watch, Value made) {
        if (Value* found = find(watch)) return {found, false};
        return {&slots_.insert(Slot{watch, std::move(made)}).value, true};
    }

    void erase(int watch) {
        if (Slot* found = slotOf(watch)) slots_.erase(*found);
    }

    std::size_t size() const { return slots_.size(); }

private:
    struct Slot {
        int watch = -1;  // descriptors are never negative
        Value value{};
        bool isEmpty() const { return watch < 0; }
        std::size_t hash() const { return static_cast<std::size_t>(watch); }
    };

    Slot* slotOf(int watch) {
        if (watch < 0) return nullptr;
        return slots_.find(static_cast<std::size_t>(watch), [&](const Slot& slot) { return slot.watch == watch; });
    }

    ProbedSlots<Slot> slots_;
};

}  // namespace tesselwick
