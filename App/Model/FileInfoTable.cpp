#include "Model/FileInfoTable.h"

#include <cstddef>

namespace tesselwick {

const FileInfo* FileInfoTable::find(const std::string& path) const {
    auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : found->second.get();
}

FileInfoTable::Card FileInfoTable::card(const UUID& id) const {
    auto found = cards_.find(id);
    if (found == cards_.end()) return {};
    return {true, found->second.slot ? found->second.slot->second.info : nullptr};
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

void FileInfoTable::set(std::string path, FileInfo info) {
    auto [entry, added] = byPath_.insert_or_assign(std::move(path), std::make_shared<const FileInfo>(std::move(info)));
    // A replaced value stays in its node, where the slot already points; those
    // still holding the old one keep it. The walk's array holds the value itself.
    pointSlot(entry->first, &entry->second);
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
    auto slot = slots_.find(path);
    if (slot == slots_.end()) return;
    slot->second.info = info;
    slotOrder_[slot->second.position].info = info ? info->get() : nullptr;
    // The cards showing the path may want another size now.
    if (!slot->second.soleCard) {
        allSizesToCheck_ = true;
    } else if (auto held = cards_.find(*slot->second.soleCard); held != cards_.end()) {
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

FileInfoTable::SlotEntry* FileInfoTable::holdSlot(const std::string& path, const UUID& card) {
    // Looked up before the slot is made: the two look-ups miss the cache
    // independently, so they overlap instead of waiting on each other.
    auto known = byPath_.find(path);
    auto [entry, added] = slots_.try_emplace(path);
    if (added) {
        entry->second.info = known == byPath_.end() ? nullptr : &known->second;
        entry->second.position = slotOrder_.size();
        slotOrder_.push_back({&*entry, entry->second.info ? entry->second.info->get() : nullptr});
        entry->second.soleCard = card;
    } else {
        entry->second.soleCard.reset();  // shared from now on, even once the others leave
    }
    ++entry->second.cards;
    return &*entry;
}

void FileInfoTable::releaseSlot(SlotEntry* entry) {
    if (!entry || --entry->second.cards > 0) return;
    // The last slot of the array takes the place of the one leaving.
    Ordered last = slotOrder_.back();
    last.entry->second.position = entry->second.position;
    slotOrder_[last.entry->second.position] = last;
    slotOrder_.pop_back();
    slots_.erase(slots_.find(entry->first));
}

void FileInfoTable::place(Held& held, const CanvasItem& item) {
    FileCard& card = fileCards_[held.index];
    card.parentID = item.parentID;
    card.topLeft = {item.frame.minX(), item.frame.minY()};
    card.path = held.slot ? std::optional<std::string_view>(held.slot->first) : std::nullopt;
}

void FileInfoTable::dropCard(std::unordered_map<UUID, Held>::iterator held) {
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

void FileInfoTable::setCards(const ItemMap& items) {
    cards_.clear();
    fileCards_.clear();
    slots_.clear();
    slotOrder_.clear();
    sizesToCheck_.clear();
    allSizesToCheck_ = true;
    for (const auto& [id, item] : items) cardChanged(id, &item);
}

}  // namespace tesselwick
