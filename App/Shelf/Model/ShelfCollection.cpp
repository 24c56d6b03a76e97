#include "Shelf/Model/ShelfCollection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Files/FileInfo.h"
#include "Files/SourceFolder.h"
#include "Model/BoardController.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfTexts.h"

namespace tesselwick {

namespace {

constexpr double kEarliest = -std::numeric_limits<double>::infinity();

// Plain files, and packages: folders the desktop shows as one file.
bool isListable(const FileInfo& info) { return !info.isDirectory || info.isPackage; }

bool isOnBoard(const FileInfo& info, const BoardDocument& document) {
    return document.itemByPath().contains(info.path);
}

double seconds(const std::optional<Date>& date) { return date ? date->secondsSinceReferenceDate : kEarliest; }

struct Dated {
    double key;
    const FileInfo* info;
};

// Newest first; equal dates by path, so the order never depends on the
// hash table's.
std::vector<std::string> newest(std::vector<Dated> dated, int limit) {
    auto before = [](const Dated& a, const Dated& b) {
        if (a.key != b.key) return a.key > b.key;
        return a.info->path < b.info->path;
    };
    auto count = static_cast<std::size_t>(std::max(limit, 0));
    count = std::min(count, dated.size());
    std::partial_sort(dated.begin(), dated.begin() + static_cast<std::ptrdiff_t>(count), dated.end(), before);
    std::vector<std::string> urls;
    urls.reserve(count);
    for (std::size_t index = 0; index < count; ++index) urls.push_back(dated[index].info->path);
    return urls;
}

std::string lastComponent(const std::string& path) {
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    std::size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// A file card with its reading-order keys, made once: a sort compares each card many times.
struct Placed {
    double top;  // rounded, halves away from zero
    double left;
    const std::string* path;

    static Placed of(const CanvasItem& card) {
        return {std::round(card.frame.minY()), card.frame.minX(), card.path ? &*card.path : nullptr};
    }
};

// In reading order: rounded top edge, then left edge; cards without a path dropped.
std::vector<std::string> readingOrder(std::vector<Placed> cards) {
    std::stable_sort(cards.begin(), cards.end(), [](const Placed& a, const Placed& b) {
        if (a.top != b.top) return a.top < b.top;
        return a.left < b.left;
    });
    std::vector<std::string> paths;
    paths.reserve(cards.size());
    for (const Placed& card : cards) {
        if (card.path) paths.push_back(*card.path);
    }
    return paths;
}

// The file cards among the ids, in reading order.
std::vector<std::string> fileURLs(const std::vector<UUID>& ids, const BoardDocument& document) {
    std::vector<Placed> cards;
    cards.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        if (item && item->kind == ItemKind::file) cards.push_back(Placed::of(*item));
    }
    return readingOrder(std::move(cards));
}

double creationKey(const FileInfo& info) { return seconds(info.created ? info.created : info.modified); }

// Each listed file into the lists of the folders holding it, in one pass, so
// that each path is read once rather than once per folder.
std::vector<std::vector<Dated>> byFolder(const std::vector<SourceFolder>& folders,
                                         std::span<const FileInfo* const> listed) {
    std::vector<std::vector<Dated>> lists(folders.size());
    for (const FileInfo* info : listed) {
        for (std::size_t index = 0; index < folders.size(); ++index) {
            if (folders[index].contains(info->path)) lists[index].push_back({creationKey(*info), info});
        }
    }
    return lists;
}

// The file cards below each group, found by walking up from every card once
// instead of down from every group: the same sets, and a card caught in a
// parent cycle belongs to no group either way.
std::vector<std::vector<Placed>> cardsByGroup(const BoardDocument& document, const std::vector<CanvasItem>& groups) {
    std::unordered_map<UUID, std::size_t> groupIndex;
    for (std::size_t index = 0; index < groups.size(); ++index) groupIndex.emplace(groups[index].id, index);
    std::unordered_map<UUID, std::optional<std::size_t>> groupOfParent;
    auto groupOf = [&](const UUID& parent) -> std::optional<std::size_t> {
        if (auto known = groupOfParent.find(parent); known != groupOfParent.end()) return known->second;
        std::optional<std::size_t> found;
        UUID current = parent;
        for (int depth = 0; depth <= BoardDocument::kMaxNestingDepth; ++depth) {
            const CanvasItem* item = document.find(current);
            if (!item) break;
            if (!item->parentID) {
                if (auto index = groupIndex.find(current); index != groupIndex.end()) found = index->second;
                break;
            }
            current = *item->parentID;
        }
        groupOfParent.emplace(parent, found);
        return found;
    };
    std::vector<std::vector<Placed>> cards(groups.size());
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::file || !item.parentID) continue;
        if (auto group = groupOf(*item.parentID)) cards[*group].push_back(Placed::of(item));
    }
    return cards;
}

ShelfCollection pinnedCollection(const std::vector<PinnedFile>& pinned) {
    ShelfCollection collection{ShelfCollection::Kind::pinned(), ShelfTexts::kPinnedTitle, ShelfTexts::kPinnedSymbol, {}};
    collection.urls.reserve(pinned.size());
    for (const PinnedFile& pin : pinned) collection.urls.push_back(pin.path);
    return collection;
}

}  // namespace

std::string ShelfCollection::id() const {
    switch (kind.which) {
        case Kind::Case::folder: return "folder-" + kind.uuid.text();
        case Kind::Case::group: return kind.uuid.text();
        case Kind::Case::pinned: return "pinned";
        case Kind::Case::recent: return "recent";
        case Kind::Case::inbox: return "inbox";
    }
    return {};
}

namespace {

ShelfCollection folderCollection(const SourceFolder& folder, std::vector<Dated> dated, int limit) {
    return {ShelfCollection::Kind::folder(folder.id), lastComponent(folder.path), std::nullopt,
            newest(std::move(dated), limit)};
}

}  // namespace

ShelfCollection ShelfCollection::latest(const SourceFolder& folder, std::span<const FileInfo* const> files,
                                        const BoardDocument& document, int limit) {
    std::vector<Dated> kept;
    for (const FileInfo* info : files) {
        // The cheap prefix test first: most files lie in another folder.
        if (folder.contains(info->path) && isListable(*info) && isOnBoard(*info, document)) {
            kept.push_back({creationKey(*info), info});
        }
    }
    return folderCollection(folder, std::move(kept), limit);
}

std::vector<ShelfCollection> ShelfCollection::collections(const ShelfController& shelf, const BoardController* board) {
    return collections(shelf.pinned(), board);
}

std::vector<ShelfCollection> ShelfCollection::collections(const std::vector<PinnedFile>& pinned,
                                                          const BoardController* board) {
    std::vector<ShelfCollection> result;
    result.push_back(pinnedCollection(pinned));
    if (!board) return result;
    const BoardDocument& document = board->document();

    // Listable files on the board, looked up once for Recent and every folder.
    std::vector<const FileInfo*> listed;
    listed.reserve(board->infoByPath().size());
    std::vector<Dated> recent;
    recent.reserve(board->infoByPath().size());
    for (const auto& [path, shared] : board->infoByPath()) {
        const FileInfo& info = *shared;
        if (!isListable(info) || !isOnBoard(info, document)) continue;
        listed.push_back(&info);
        recent.push_back({seconds(info.modified), &info});
    }
    result.push_back({Kind::recent(), ShelfTexts::kRecentTitle, ShelfTexts::kRecentSymbol,
                      newest(std::move(recent), kRecentLimit)});

    if (auto inbox = fileURLs(document.inboxFiles(), document); !inbox.empty()) {
        result.push_back({Kind::inbox(), ShelfTexts::kInboxTitle, ShelfTexts::kInboxSymbol, std::move(inbox)});
    }
    const std::vector<SourceFolder>& folders = board->record.get().sources;
    auto folderLists = byFolder(folders, listed);
    for (std::size_t index = 0; index < folders.size(); ++index) {
        result.push_back(folderCollection(folders[index], std::move(folderLists[index]), kFolderLimit));
    }
    const std::vector<CanvasItem> groups = board->groups();
    auto groupCards = cardsByGroup(document, groups);
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const CanvasItem& group = groups[index];
        auto members = readingOrder(std::move(groupCards[index]));
        if (members.empty()) continue;
        std::string title = group.text && !group.text->empty() ? *group.text : ShelfTexts::kUntitledGroup;
        result.push_back({Kind::group(group.id), std::move(title), std::nullopt, std::move(members)});
    }
    return result;
}

}  // namespace tesselwick
