#include "Model/FileInfoTable.h"

#include <cstddef>
#include <stdexcept>

#include "Foundation/Capacity.h"

namespace tesselwick {

FileInfoTable::ByPath::iterator FileInfoTable::ByPath::find(const std::string& path) const {
    auto found = table_->find(path);
    if (found == table_->end() || !found->second->second.info) return end();
    return {found, table_->end()};
}

const FileInfoTable::Shared& FileInfoTable::ByPath::at(const std::string& path) const {
    auto found = table_->find(path);
    if (found == table_->end() || !found->second->second.info)
        throw std::out_of_range("no attributes known for the path");
    return found->second->second.info;
}

const FileInfo* FileInfoTable::find(const std::string& path) const {
    auto found = entries_.find(path);
    return found == entries_.end() ? nullptr : found->second->second.info.get();
}

FileInfoTable::Card FileInfoTable::card(const UUID& id) const {
    auto found = cards_.find(id);
    if (found == cards_.end()) return {};
    const SlotEntry* slot = found->second.slot;
    return {true, slot && slot->second.info ? &slot->second.info : nullptr};
}

void FileInfoTable::forEachCardFile(const std::function<void(const FileInfo&)>& visit) const {
    // From the array to the attributes and on to their path text, each step is
    // a miss of its own: every step is asked for some slots before it is
    // taken, so that the misses overlap instead of coming one after another.
    constexpr std::size_t kAhead = 6;
    const std::size_t count = slotOrder_.size();
    auto infoAt = [&](std::size_t index) { return index < count ? slotOrder_[index].info : nullptr; };
    for (std::size_t index = 0; index < count; ++index) {
        if (const FileInfo* info = infoAt(index + 2 * kAhead)) {
            __builtin_prefetch(&info->path);
            __builtin_prefetch(&info->isDirectory);
        }
        if (const FileInfo* info = infoAt(index + kAhead)) __builtin_prefetch(info->path.data());
        if (const FileInfo* info = slotOrder_[index].info) visit(*info);
    }
}

template <typename Path>
FileInfoTable::SlotEntry& FileInfoTable::entryFor(Path&& path) {
    // One probe either way: a new path's slot views the caller's text until
    // its entry is made, then the entry's own copy, which hashes alike.
    auto [slot, added] = entries_.try_emplace(std::string_view(path));
    if (!added) return *slot->second;
    try {
        slot->second = std::make_unique<SlotEntry>(std::forward<Path>(path), Entry{});
    } catch (...) {
        entries_.erase(slot);
        throw;
    }
    slot->first = slot->second->first;
    return *slot->second;
}

void FileInfoTable::eraseEntry(SlotEntry& entry) { entries_.erase(entries_.find(std::string_view(entry.first))); }

void FileInfoTable::set(std::string path, FileInfo info) {
    SlotEntry& entry = entryFor(std::move(path));
    if (!entry.second.info) ++known_;
    // Those still holding the old attributes keep them.
    entry.second.info = std::make_shared<const FileInfo>(std::move(info));
    infoChanged(entry);
}

void FileInfoTable::reserve(std::size_t count) { entries_.reserve(count); }

void FileInfoTable::reserveCards(std::size_t count) {
    cards_.reserve(count);
    growVector(fileCards_, count);
    growVector(slotOrder_, count);
}

void FileInfoTable::erase(const std::string& path) {
    auto entry = entries_.find(path);
    if (entry != entries_.end() && entry->second->second.info) forget(*entry->second);
}

void FileInfoTable::eraseIf(const std::function<bool(const std::string&, const FileInfo&)>& condition) {
    // Erasing moves the table's entries, so they are picked before any goes.
    std::vector<SlotEntry*> picked;
    for (const auto& [path, entry] : entries_) {
        if (entry->second.info && condition(entry->first, *entry->second.info)) picked.push_back(entry.get());
    }
    for (SlotEntry* entry : picked) forget(*entry);
}

void FileInfoTable::forget(SlotEntry& entry) {
    entry.second.info.reset();
    --known_;
    if (entry.second.cards == 0) {
        eraseEntry(entry);
        return;
    }
    infoChanged(entry);
}

void FileInfoTable::infoChanged(SlotEntry& entry) {
    Entry& slot = entry.second;
    if (slot.cards == 0) return;
    slotOrder_[slot.position].info = slot.info.get();
    // The cards showing the path may want another size now.
    if (!slot.soleCard) {
        allSizesToCheck_ = true;
    } else if (auto held = cards_.find(*slot.soleCard); held != cards_.end()) {
        checkSize(held->first, held->second);
    }
}

void FileInfoTable::checkSize(const UUID& id, Held& held) {
    if (allSizesToCheck_ || held.sizeToCheck) return;
    held.sizeToCheck = true;
    sizesToCheck_.push_back(id);
}

IDSet FileInfoTable::sizesToCheck() const { return IDSet(sizesToCheck_.begin(), sizesToCheck_.end()); }

void FileInfoTable::sizesChecked() {
    for (const UUID& id : sizesToCheck_) {
        if (auto held = cards_.find(id); held != cards_.end()) held->second.sizeToCheck = false;
    }
    sizesToCheck_.clear();
    allSizesToCheck_ = false;
}

IDSet FileInfoTable::takeSizesToCheck(const std::function<bool(const FileCard&, const FileInfo*)>& differs) {
    IDSet picked;
    for (const UUID& id : sizesToCheck_) {
        auto held = cards_.find(id);
        if (held == cards_.end() || !held->second.sizeToCheck) continue;  // gone, or met already
        held->second.sizeToCheck = false;
        const SlotEntry* slot = held->second.slot;
        if (differs(fileCards_[held->second.index], slot ? slot->second.info.get() : nullptr)) picked.insert(id);
    }
    sizesToCheck_.clear();
    allSizesToCheck_ = false;
    return picked;
}

FileInfoTable::SlotEntry* FileInfoTable::holdSlot(const std::string& path, const UUID& card) {
    // One look-up finds the path's attributes and its slot alike.
    SlotEntry& entry = entryFor(path);
    Entry& slot = entry.second;
    if (slot.cards == 0) {
        slot.position = slotOrder_.size();
        slotOrder_.push_back({&entry, slot.info.get()});
        slot.soleCard = card;
    } else {
        slot.soleCard.reset();  // shared from now on, even once the others leave
    }
    ++slot.cards;
    return &entry;
}

void FileInfoTable::releaseSlot(SlotEntry* entry) {
    if (!entry || --entry->second.cards > 0) return;
    // The last slot of the array takes the place of the one leaving.
    Ordered last = slotOrder_.back();
    last.entry->second.position = entry->second.position;
    slotOrder_[last.entry->second.position] = last;
    slotOrder_.pop_back();
    entry->second.soleCard.reset();
    if (!entry->second.info) eraseEntry(*entry);
}

void FileInfoTable::place(Held& held, const CanvasItem& item) {
    FileCard& card = fileCards_[held.index];
    card.parentID = item.parentID;
    card.topLeft = {item.frame.minX(), item.frame.minY()};
    card.size = {item.frame.width(), item.frame.height()};
    card.path = held.slot ? std::optional<std::string_view>(held.slot->first) : std::nullopt;
}

void FileInfoTable::dropCard(HeldCards::iterator held) {
    releaseSlot(held->second.slot);
    // The last card of the array takes the place of the one leaving.
    const std::size_t index = held->second.index;
    if (index + 1 != fileCards_.size()) {
        fileCards_[index] = fileCards_.back();
        cards_.find(fileCards_[index].id)->second.index = index;
    }
    fileCards_.pop_back();
    cards_.erase(held);
}

bool FileInfoTable::cardChanged(const UUID& id, const CanvasItem* item) {
    const bool isFile = item && item->kind == ItemKind::file;
    if (!isFile) {
        auto held = cards_.find(id);
        if (held == cards_.end()) return false;
        dropCard(held);
        return true;
    }
    // One look-up whether the card is new or known: a scan adds many at once.
    auto [held, added] = cards_.try_emplace(id);
    if (added) {
        held->second = Held{fileCards_.size(), item->path ? holdSlot(*item->path, id) : nullptr};
        fileCards_.push_back({id, std::nullopt, {}, std::nullopt});
        place(held->second, *item);
        checkSize(id, held->second);
        return true;
    }
    checkSize(id, held->second);
    SlotEntry*& slot = held->second.slot;
    // Most changes move or resize a card and leave its path alone.
    const bool pathChanged = !(slot ? item->path && slot->first == *item->path : !item->path);
    if (pathChanged) {
        SlotEntry* next = item->path ? holdSlot(*item->path, id) : nullptr;
        releaseSlot(slot);
        slot = next;
    }
    place(held->second, *item);
    return pathChanged;
}

bool FileInfoTable::cardsChanged(std::span<const ChangedItem> changes, std::span<const UUID> movedOnly) {
    // Each card's look-ups by id and by path wait on a miss or two; asking
    // for the slots of a card some way ahead lets those misses overlap.
    constexpr std::size_t kAhead = 8;
    // Both lists ascend: one cursor each tells the moves apart.
    auto moved = movedOnly.begin(), movedAhead = movedOnly.begin();
    auto isMoved = [&](std::span<const UUID>::iterator& cursor, const UUID& id) {
        while (cursor != movedOnly.end() && *cursor < id) ++cursor;
        return cursor != movedOnly.end() && *cursor == id;
    };
    bool changed = false;
    for (std::size_t index = 0; index < changes.size(); ++index) {
        if (index + kAhead < changes.size()) {
            const ChangedItem& ahead = changes[index + kAhead];
            prefetchSlots(ahead, isMoved(movedAhead, ahead.first));
        }
        const auto& [id, item] = changes[index];
        if (item && isMoved(moved, id))
            cardMoved(id, *item);
        else if (cardChanged(id, item))
            changed = true;
    }
    return changed;
}

void FileInfoTable::cardMoved(const UUID& id, const CanvasItem& item) {
    auto held = cards_.find(id);
    if (held != cards_.end()) fileCards_[held->second.index].topLeft = {item.frame.minX(), item.frame.minY()};
}

void FileInfoTable::prefetchSlots(const ChangedItem& change, bool moved) const {
    cards_.prefetch(change.first);
    const CanvasItem* item = change.second;
    if (!moved && item && item->kind == ItemKind::file && item->path)
        entries_.prefetch(std::string_view(*item->path));
}

void FileInfoTable::setCards(const ItemMap& items) {
    cards_.clear();
    fileCards_.clear();
    slotOrder_.clear();
    std::vector<SlotEntry*> unknown;
    for (const auto& [path, entry] : entries_) {
        entry->second.cards = 0;
        entry->second.soleCard.reset();
        if (!entry->second.info) unknown.push_back(entry.get());
    }
    for (SlotEntry* entry : unknown) eraseEntry(*entry);
    sizesToCheck_.clear();
    allSizesToCheck_ = true;
    for (const auto& [id, item] : items) cardChanged(id, &item);
    // With no file card there is no size to check.
    if (cards_.empty()) allSizesToCheck_ = false;
}

}  // namespace tesselwick
