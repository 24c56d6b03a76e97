#include "Shelf/Model/ShelfCollection.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The file cards among the ids, in reading order: rounded top edge, then left edge.
std::vector<std::string> fileURLs(const std::vector<UUID>& ids, const BoardDocument& document) {
    std::vector<const CanvasItem*> cards;
    cards.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        if (item && item->kind == ItemKind::file) cards.push_back(item);
    }
    std::stable_sort(cards.begin(), cards.end(), [](const CanvasItem* a, const CanvasItem* b) {
        double topA = std::round(a->frame.minY());
        double topB = std::round(b->frame.minY());
        if (topA != topB) return topA < topB;
        return a->frame.minX() < b->frame.minX();
    });
    std::vector<std::string> paths;
    paths.reserve(cards.size());
    for (const CanvasItem* card : cards) {
        if (card->path) paths.push_back(*card->path);
    }
    return paths;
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

ShelfCollection ShelfCollection::latest(const SourceFolder& folder, std::span<const FileInfo* const> files,
                                        const BoardDocument& document, int limit) {
    std::vector<Dated> kept;
    for (const FileInfo* info : files) {
        // The cheap prefix test first: most files lie in another folder.
        if (!folder.contains(info->path) || !isListable(*info) || !isOnBoard(*info, document)) continue;
        kept.push_back({seconds(info->created ? info->created : info->modified), info});
    }
    return {Kind::folder(folder.id), lastComponent(folder.path), std::nullopt, newest(std::move(kept), limit)};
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

    std::vector<const FileInfo*> files;
    files.reserve(board->infoByPath().size());
    std::vector<Dated> recent;
    recent.reserve(board->infoByPath().size());
    for (const auto& [path, info] : board->infoByPath()) {
        files.push_back(&info);
        if (isListable(info) && isOnBoard(info, document)) recent.push_back({seconds(info.modified), &info});
    }
    result.push_back({Kind::recent(), ShelfTexts::kRecentTitle, ShelfTexts::kRecentSymbol,
                      newest(std::move(recent), kRecentLimit)});

    if (auto inbox = fileURLs(document.inboxFiles(), document); !inbox.empty()) {
        result.push_back({Kind::inbox(), ShelfTexts::kInboxTitle, ShelfTexts::kInboxSymbol, std::move(inbox)});
    }
    for (const SourceFolder& folder : board->record.get().sources) {
        result.push_back(latest(folder, files, document, kFolderLimit));
    }
    for (const CanvasItem& group : board->groups()) {
        auto members = fileURLs(document.descendants(group.id), document);
        if (members.empty()) continue;
        std::string title = group.text && !group.text->empty() ? *group.text : ShelfTexts::kUntitledGroup;
        result.push_back({Kind::group(group.id), std::move(title), std::nullopt, std::move(members)});
    }
    return result;
}

}  // namespace tesselwick
