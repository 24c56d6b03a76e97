#include "Model/FileInfoTable.h"

#include <array>
#include <cstddef>

namespace tesselwick {

const FileInfo* FileInfoTable::find(const std::string& path) const {
    auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : found->second.get();
}

FileInfoTable::Card FileInfoTable::card(const UUID& id) const {
    auto found = cards_.find(id);
    if (found == cards_.end()) return {};
    return {true, found->second ? found->second->second.info : nullptr};
}

void FileInfoTable::forEachCardFile(const std::function<void(const FileInfo&)>& visit) const {
    // A slot's attributes and their path text lie scattered over the heap.
    // Each is asked for a few files before it is read, so that the misses
    // overlap instead of coming one after another.
    constexpr std::size_t kStage = 4;
    constexpr std::size_t kQueue = 3 * kStage;
    std::array<const Shared*, kQueue> queue{};
    std::size_t count = 0;
    auto at = [&](std::size_t index) -> const Shared& { return *queue[index % kQueue]; };
    auto advance = [&](std::size_t index) {
        auto due = [&](std::size_t lag) { return index >= lag && index - lag < count; };
        if (due(kStage)) {
            const FileInfo* info = at(index - kStage).get();
            __builtin_prefetch(&info->path);
            __builtin_prefetch(&info->isDirectory);
        }
        if (due(2 * kStage)) __builtin_prefetch(at(index - 2 * kStage)->path.data());
        if (due(kQueue)) visit(*at(index - kQueue));
    };
    for (const auto& [path, slot] : slots_) {
        if (!slot.info) continue;
        advance(count);
        __builtin_prefetch(slot.info);
        queue[count % kQueue] = slot.info;
        ++count;
    }
    for (std::size_t index = count; index < count + kQueue; ++index) advance(index);
}

void FileInfoTable::set(std::string path, FileInfo info) {
    auto [entry, added] = byPath_.insert_or_assign(std::move(path), std::make_shared<const FileInfo>(std::move(info)));
    // A replaced value stays in its node, where the slot already points; those
    // still holding the old one keep it.
    if (added) pointSlot(entry->first, &entry->second);
}

void FileInfoTable::erase(const std::string& path) {
    if (byPath_.erase(path) > 0) pointSlot(path, nullptr);
}

void FileInfoTable::eraseIf(const std::function<bool(const std::string&, const FileInfo&)>& condition) {
    for (auto entry = byPath_.begin(); entry != byPath_.end();) {
        if (!condition(entry->first, *entry->second)) {
            ++entry;
            continue;
        }
        pointSlot(entry->first, nullptr);
        entry = byPath_.erase(entry);
    }
}

void FileInfoTable::pointSlot(const std::string& path, const Shared* info) {
    if (auto slot = slots_.find(path); slot != slots_.end()) slot->second.info = info;
}

FileInfoTable::SlotEntry* FileInfoTable::holdSlot(const std::string& path) {
    auto [entry, added] = slots_.try_emplace(path);
    if (added) {
        auto known = byPath_.find(path);
        entry->second.info = known == byPath_.end() ? nullptr : &known->second;
    }
    ++entry->second.cards;
    return &*entry;
}

void FileInfoTable::releaseSlot(SlotEntry* entry) {
    if (!entry || --entry->second.cards > 0) return;
    slots_.erase(slots_.find(entry->first));
}

void FileInfoTable::cardChanged(const UUID& id, const CanvasItem* item) {
    const bool isFile = item && item->kind == ItemKind::file;
    auto held = cards_.find(id);
    if (!isFile) {
        if (held == cards_.end()) return;
        releaseSlot(held->second);
        cards_.erase(held);
        return;
    }
    if (held == cards_.end()) {
        cards_.emplace(id, item->path ? holdSlot(*item->path) : nullptr);
        return;
    }
    SlotEntry*& slot = held->second;
    // Most changes move or resize a card and leave its path alone.
    if (slot ? item->path && slot->first == *item->path : !item->path) return;
    SlotEntry* next = item->path ? holdSlot(*item->path) : nullptr;
    releaseSlot(slot);
    slot = next;
}

void FileInfoTable::setCards(const ItemMap& items) {
    cards_.clear();
    slots_.clear();
    for (const auto& [id, item] : items) cardChanged(id, &item);
}

}  // namespace tesselwick
