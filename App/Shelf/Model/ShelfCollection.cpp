#include "Shelf/Model/ShelfCollection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Files/FileInfo.h"
#include "Files/SourceFolder.h"
#include "Model/BoardController.h"
#include "Model/FileInfoTable.h"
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

// The newest `limit` files offered, newest first; equal dates by path, so the
// order never depends on the hash table's. Keeps only the kept few while the
// files go by, rather than every file of the board.
class Newest {
public:
    explicit Newest(int limit) : limit_(static_cast<std::size_t>(std::max(limit, 0))) { kept_.reserve(limit_); }

    void offer(double key, const FileInfo& info) {
        Dated candidate{key, &info};
        if (kept_.size() < limit_) {
            kept_.push_back(candidate);
            std::push_heap(kept_.begin(), kept_.end(), before);
        } else if (limit_ > 0 && before(candidate, kept_.front())) {
            // The heap's front is the oldest kept.
            std::pop_heap(kept_.begin(), kept_.end(), before);
            kept_.back() = candidate;
            std::push_heap(kept_.begin(), kept_.end(), before);
        }
    }

    PathList urls() && {
        std::sort_heap(kept_.begin(), kept_.end(), before);
        std::size_t bytes = 0;
        for (const Dated& dated : kept_) bytes += dated.info->path.size();
        PathList urls;
        urls.reserve(kept_.size(), bytes);
        for (const Dated& dated : kept_) urls.push_back(dated.info->path);
        return urls;
    }

private:
    static bool before(const Dated& a, const Dated& b) {
        if (a.key != b.key) return a.key > b.key;
        return a.info->path < b.info->path;
    }

    std::size_t limit_;
    std::vector<Dated> kept_;
};

std::string lastComponent(const std::string& path) {
    std::string_view text = path;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    std::size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

using FileCard = FileInfoTable::FileCard;

// A file card with a path and its reading-order keys, made once: a sort
// compares each card many times.
struct Placed {
    double top;  // rounded, halves away from zero
    double left;
    const FileCard* card;

    static Placed of(const FileCard& card) { return {std::round(card.topLeft.y), card.topLeft.x, &card}; }
};

// How many cards ahead the copying loop asks for a path's text: the texts lie
// scattered over the heap, and waiting for each in turn would serialise the misses.
constexpr std::size_t kPrefetchDistance = 8;

// Cards with the length of their paths in all.
struct PlacedCards {
    std::vector<Placed> cards;
    std::size_t bytes = 0;

    void add(const FileCard& card) {
        cards.push_back(Placed::of(card));
        bytes += card.path->size();
    }
};

// The paths in reading order: rounded top edge, then left edge, equal places by id.
PathList readingOrder(PlacedCards placed) {
    std::vector<Placed>& cards = placed.cards;
    std::sort(cards.begin(), cards.end(), [](const Placed& a, const Placed& b) {
        if (a.top != b.top) return a.top < b.top;
        if (a.left != b.left) return a.left < b.left;
        return a.card->id < b.card->id;
    });
    PathList paths;
    paths.reserve(cards.size(), placed.bytes);
    for (std::size_t index = 0; index < cards.size(); ++index) {
        if (index + 2 * kPrefetchDistance < cards.size()) __builtin_prefetch(cards[index + 2 * kPrefetchDistance].card);
        if (index + kPrefetchDistance < cards.size()) __builtin_prefetch(cards[index + kPrefetchDistance].card->path->data());
        paths.push_back(*cards[index].card->path);
    }
    return paths;
}

// The paths of the file cards among the ids, in reading order.
PathList fileURLs(const std::vector<UUID>& ids, const BoardDocument& document) {
    std::vector<FileCard> found;
    found.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        if (item && item->kind == ItemKind::file && item->path) {
            found.push_back({id, item->parentID, {item->frame.minX(), item->frame.minY()}, *item->path});
        }
    }
    PlacedCards cards;
    cards.cards.reserve(found.size());
    for (const FileCard& card : found) cards.add(card);
    return readingOrder(std::move(cards));
}

double creationKey(const FileInfo& info) { return seconds(info.created ? info.created : info.modified); }

// The file cards below each group, found by walking up from every card's
// parent once instead of down from every group: the same sets, and a card
// caught in a parent cycle belongs to no group either way.
std::vector<PlacedCards> cardsByGroup(const BoardDocument& document, const FileInfoTable& files,
                                              const std::vector<CanvasItem>& groups) {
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
    std::vector<PlacedCards> cards(groups.size());
    // Room for the direct members, most of a group's cards: no regrowing on the way.
    for (std::size_t index = 0; index < groups.size(); ++index) {
        auto members = document.childrenByParent().find(groups[index].id);
        if (members != document.childrenByParent().end()) cards[index].cards.reserve(members->second.size());
    }
    // The table's cards lie in one array, read straight through.
    for (const FileCard& card : files.fileCards()) {
        if (!card.parentID || !card.path) continue;
        if (auto group = groupOf(*card.parentID)) cards[*group].add(card);
    }
    return cards;
}

ShelfCollection pinnedCollection(const std::vector<PinnedFile>& pinned) {
    ShelfCollection collection{ShelfCollection::Kind::pinned(), ShelfTexts::kPinnedTitle, ShelfTexts::kPinnedSymbol, {}};
    std::size_t bytes = 0;
    for (const PinnedFile& pin : pinned) bytes += pin.path.size();
    collection.urls.reserve(pinned.size(), bytes);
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

ShelfCollection folderCollection(const SourceFolder& folder, Newest&& newest) {
    return {ShelfCollection::Kind::folder(folder.id), lastComponent(folder.path), std::nullopt,
            std::move(newest).urls()};
}

}  // namespace

ShelfCollection ShelfCollection::latest(const SourceFolder& folder, std::span<const FileInfo* const> files,
                                        const BoardDocument& document, int limit) {
    Newest kept(limit);
    for (const FileInfo* info : files) {
        // The cheap prefix test first: most files lie in another folder.
        if (folder.contains(info->path) && isListable(*info) && isOnBoard(*info, document)) {
            kept.offer(creationKey(*info), *info);
        }
    }
    return folderCollection(folder, std::move(kept));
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

    // One pass over the files the cards show, each file read once for Recent
    // and every folder holding it.
    const std::vector<SourceFolder>& folders = board->record.get().sources;
    Newest recent(kRecentLimit);
    std::vector<Newest> folderNewest(folders.size(), Newest(kFolderLimit));
    board->fileInfos().forEachCardFile([&](const FileInfo& info) {
        if (!isListable(info)) return;
        recent.offer(seconds(info.modified), info);
        for (std::size_t index = 0; index < folders.size(); ++index) {
            if (folders[index].contains(info.path)) folderNewest[index].offer(creationKey(info), info);
        }
    });
    result.push_back({Kind::recent(), ShelfTexts::kRecentTitle, ShelfTexts::kRecentSymbol, std::move(recent).urls()});

    if (auto inbox = fileURLs(document.inboxFiles(), document); !inbox.empty()) {
        result.push_back({Kind::inbox(), ShelfTexts::kInboxTitle, ShelfTexts::kInboxSymbol, std::move(inbox)});
    }
    for (std::size_t index = 0; index < folders.size(); ++index) {
        result.push_back(folderCollection(folders[index], std::move(folderNewest[index])));
    }
    const std::vector<CanvasItem> groups = board->groups();
    auto groupCards = cardsByGroup(document, board->fileInfos(), groups);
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
