#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Foundation/FlatHashMap.h"
#include "Foundation/TextOrder.h"
#include "Layout/CardSizing.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

constexpr double kContentGap = 120;  // between the board's content and a first-sync group
constexpr double kFirstSyncGroupZ = -1;
const IDSet kNoIDs;

// Folders first, then by lower-cased name in plain text order; ties keep scan order.
std::vector<const FileInfo*> placementOrder(const std::vector<FileInfo>& files) {
    struct Keyed {
        const FileInfo* file;
        std::string key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(files.size());
    for (const FileInfo& file : files) keyed.push_back({&file, lowercased(file.name)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.file->isDirectory != b.file->isDirectory) return a.file->isDirectory;
        return plainTextLess(a.key, b.key);
    });
    std::vector<const FileInfo*> order;
    order.reserve(keyed.size());
    for (const Keyed& entry : keyed) order.push_back(entry.file);
    return order;
}

// Whether packing put the cards clear of one another, leaving tidying
// nothing to repack: no card is wider than a column, so columns keep their
// gap, each column keeps the gap between its cards, and the coordinates stay
// small enough for those gaps to survive rounding.
bool packedApart(const std::vector<Size>& sizes, Point origin, Size regionSize) {
    constexpr double kExactBelow = 1e12;
    auto small = [](double value) { return std::fabs(value) < kExactBelow; };
    if (!small(origin.x) || !small(origin.y) || !small(regionSize.width) || !small(regionSize.height)) return false;
    return std::all_of(sizes.begin(), sizes.end(), [](const Size& size) {
        return size.width >= 0 && size.width <= GroupLayout::columnPitch - GroupLayout::cardGap && size.height >= 0;
    });
}

CanvasItem newCard(const FileInfo& file, const SourceFolder& folder) {
    return CanvasItem::file(file.path, {0, 0}, CardSizing::size(file), file.fileID, folder.id);
}

}  // namespace

SyncPlan BoardDocument::syncPlan(const SourceFolder& folder, const std::vector<FileInfo>& files) const {
    // Only this folder's cards, in id order: the rest of the board is never read.
    const IDSet* folderCards = fileCardsOf(folder.id);
    // The scanned paths are looked up only for the folder's cards: a first
    // sync, with none yet, does without the table.
    FlatHashSet<std::string_view> scanned;
    if (folderCards) {
        scanned.reserve(files.size());
        for (const FileInfo& file : files) scanned.insert(std::string_view(file.path));
    }

    FlatHashSet<std::string_view> seen;
    seen.reserve(files.size());
    std::unordered_map<std::uint64_t, UUID> unmatchedByInode;
    std::vector<UUID> orphans;
    for (const UUID& id : folderCards ? *folderCards : kNoIDs) {
        const CanvasItem& item = items_.find(id)->second;
        if (!item.path) continue;
        if (scanned.contains(*item.path))
            seen.insert(std::string_view(*item.path));
        else if (!item.fileID)
            orphans.push_back(id);
        else
            unmatchedByInode.insert_or_assign(*item.fileID, id);
    }

    // A file that already has a card from elsewhere is never added twice.
    auto shownElsewhere = [&](const std::string& path) {
        auto owner = itemByPath_.find(path);
        if (owner == itemByPath_.end()) return false;
        auto item = items_.find(owner->second);
        return item == items_.end() || item->second.sourceID != folder.id;
    };
    SyncPlan plan;
    if (!folderCards) plan.added.reserve(files.size());  // a first sync adds nearly every file
    // A scan lists each folder's files together, so its count is looked up once per run of them.
    std::optional<std::string_view> lastFolder;
    bool lastFolderShowsPaths = false;
    for (const FileInfo& file : files) {
        if (!seen.insert(std::string_view(file.path))) continue;  // matched, or a repeat of a path already handled
        if (std::string_view part = folderPart(file.path); part != lastFolder) {
            lastFolder = part;
            lastFolderShowsPaths = pathCountIn(part) > 0;
        }
        if (lastFolderShowsPaths && shownElsewhere(file.path)) continue;
        auto card = file.fileID ? unmatchedByInode.find(*file.fileID) : unmatchedByInode.end();
        if (card != unmatchedByInode.end()) {
            plan.moved.push_back({card->second, file});
            unmatchedByInode.erase(card);
        } else {
            plan.added.push_back(file);
        }
    }
    for (const auto& [inode, id] : unmatchedByInode) plan.removed.push_back(id);
    plan.removed.insert(plan.removed.end(), orphans.begin(), orphans.end());
    return plan;
}

std::vector<UUID> BoardDocument::applySync(const SyncPlan& plan, const SourceFolder& folder) {
    if (plan.isEmpty()) return {};
    const bool firstSync = fileCardsOf(folder.id) == nullptr;
    const IDSet removed(plan.removed.begin(), plan.removed.end());
    // An undo must never bring back a card whose file is gone.
    forgetHistory(removed);

    Transaction transaction(items_, &itemsByID_);
    deleteItems(removed, transaction);
    for (const SyncPlan::Move& move : plan.moved) {
        transaction.update(move.id, [&](CanvasItem& card) {
            card.path = move.info.path;
            card.fileID = move.info.fileID;
        });
    }

    std::vector<CanvasItem> cards;
    cards.reserve(plan.added.size());
    for (const FileInfo* file : placementOrder(plan.added)) cards.push_back(newCard(*file, folder));
    std::vector<UUID> placed;
    placed.reserve(cards.size());
    for (const CanvasItem& card : cards) placed.push_back(card.id);
    std::optional<UUID> tidyGroup;  // a new group whose cards cannot overlap

    if (cards.empty()) {
        if (auto box = inbox()) {
            auto members = childrenByParent_.find(box->id);
            bool emptied = members == childrenByParent_.end() ||
                           std::none_of(members->second.begin(), members->second.end(),
                                        [&](const UUID& id) { return transaction.find(id) != nullptr; });
            if (emptied) transaction.remove(box->id);
        }
    } else if (firstSync) {
        std::optional<Rect> bounds = contentBounds();
        Point origin = bounds ? Point{bounds->maxX() + kContentGap, bounds->minY()} : Point{0, 0};
        std::vector<Size> sizes;
        sizes.reserve(cards.size());
        for (const CanvasItem& card : cards) sizes.push_back(card.frame.size);
        GroupLayout::Packing packing =
            GroupLayout::pack(sizes, GroupLayout::columns(static_cast<std::int64_t>(cards.size())), origin);
        CanvasItem group = CanvasItem::region(folder.name(), Rect(origin, packing.regionSize),
                                              canvasColorCycling(folder.id.bytes()[0]), true);
        group.z = kFirstSyncGroupZ;
        group.sourceID = folder.id;
        transaction.set(group);
        if (packedApart(sizes, origin, packing.regionSize)) tidyGroup = group.id;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            cards[i].frame.origin = packing.origins[i];
            cards[i].parentID = group.id;
            transaction.set(std::move(cards[i]));
        }
    } else {
        for (CanvasItem& card : cards) transaction.set(std::move(card));
        UUID box = ensureInbox(transaction);
        append(placed, box, {}, transaction);
    }

    Edit edit = std::move(transaction).makeEdit(std::string(kSyncEditName));
    if (edit.isEmpty()) return placed;
    reserveIndexes(cards.size());
    apply(std::move(edit));
    if (tidyGroup) parentsFoundTidy_.insert(*tidyGroup);
    return placed;
}

}  // namespace tesselwick
