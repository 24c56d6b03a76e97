#include "Layout/CardSizing.h"
#include "Layout/PathComponents.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

void BoardController::applyScan(FolderScanner::Result& result, const SourceFolder& scanned, bool thenFit) {
    const SourceFolder* found = findSource(scanned.id);
    if (!found) return;  // removed while it was read
    const SourceFolder source = *found;
    rescanTasks_.erase(source.id);
    const std::string name = lastPathComponent(source.path);

    if (!result.accessible) {
        needsAccess.modify([&](IDSet& ids) { ids.insert(source.id); });
        setScanStatus(BoardControllerTexts::cantReadFolder(name), source.id);
        return;  // the cards stay as they were
    }

    needsAccess.modify([&](IDSet& ids) { ids.erase(source.id); });
    SyncPlan plan = document_.syncPlan(source, result.files);
    if (result.truncated) {
        // Files past the limit were not looked at, not found missing: their
        // cards, and their places in groups, stay until a complete scan.
        plan.removed.clear();
        for (const SyncPlan::Move& move : plan.moved) {
            if (const CanvasItem* card = document_.find(move.id); card && card->path) fileInfos_.erase(*card->path);
        }
    } else {
        clearCachedInfo(source);
    }
    // A first scan brings many paths and cards at once: the tables grow once.
    fileInfos_.reserve(fileInfos_.byPath().size() + result.files.size());
    // The plan holds its own copies, so the table takes the scan's attributes as they are.
    const std::size_t fileCount = result.files.size();
    for (FileInfo& file : result.files) {
        std::string path = file.path;
        fileInfos_.set(std::move(path), std::move(file));
    }

    fileInfos_.reserveCards(fileInfos_.fileCards().size() + plan.added.size());
    const std::vector<UUID> added = document_.applySync(plan, source);
    normalizeCardSizes();
    document_.tidyGridRegions();
    document_.tidyRegionSpacing();

    if (result.truncated) {
        setScanStatus(BoardControllerTexts::showingTheFirstFiles(name, fileCount), source.id);
    } else {
        setScanStatus(std::nullopt, std::nullopt);
    }
    if (auto view = canvas()) view->refreshFileInfo();
    rebuildSearchIndexSoon();
    if (thenFit) {
        if (auto view = canvas()) view->zoomToFit(true);
    }
    if (record.get().newFiles == NewFileHandling::autoSort && !added.empty() &&
        !document_.inboxFiles().empty()) {
        sortInbox(true);
    }
}

void BoardController::clearCachedInfo(const SourceFolder& source) {
    // A path inside the folder is forgotten when the card that answers for it
    // is one of the folder's: reached from those cards, not from every path known.
    const IDSet* cards = document_.fileCardsOf(source.id);
    if (!cards) return;
    const auto& byPath = document_.itemByPath();
    for (const UUID& id : *cards) {
        const CanvasItem* card = document_.find(id);
        if (!card || !card->path || !source.contains(*card->path)) continue;
        auto owner = byPath.find(*card->path);
        if (owner != byPath.end() && owner->second == id) fileInfos_.erase(*card->path);
    }
}

std::optional<Size> BoardController::expectedCardSize(const CanvasItem& item) const {
    if (item.kind != ItemKind::file || !item.path) return std::nullopt;
    const FileInfo* info = fileInfos_.find(*item.path);
    if (!info) return std::nullopt;
    return CardSizing::size(info->category, info->pixelSize);
}

std::unordered_map<UUID, Size> BoardController::cardSizes(const std::vector<UUID>& ids) const {
    std::unordered_map<UUID, Size> sizes;
    sizes.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (!item) {
            sizes.erase(id);
            continue;
        }
        sizes[id] = expectedCardSize(*item).value_or(item->frame.size);
    }
    return sizes;
}

void BoardController::normalizeCardSizes() {
    // The table follows every committed card, so the card's id finds its
    // attributes without hashing its path.
    auto size = [this](const CanvasItem& card) -> std::optional<Size> {
        if (card.kind != ItemKind::file || !card.path) return std::nullopt;
        const FileInfoTable::Card held = fileInfos_.card(card.id);
        if (!held.isFile) return expectedCardSize(card);
        if (!held.info) return std::nullopt;
        const FileInfo& info = **held.info;
        return CardSizing::size(info.category, info.pixelSize);
    };
    // Every other card kept the size it had when last checked, and so did
    // what calls for it: a scan of one folder looks at that folder's cards,
    // and only those whose size differs reach the board.
    if (fileInfos_.allSizesToCheck()) {
        document_.normalizeCardSizes(size);
    } else {
        IDSet resizing = fileInfos_.takeSizesToCheck([](const FileInfoTable::FileCard& card, const FileInfo* info) {
            if (!card.path || !info) return false;
            const Size wanted = CardSizing::size(info->category, info->pixelSize);
            return wanted.width != card.size.width || wanted.height != card.size.height;
        });
        if (!resizing.empty()) document_.normalizeCardSizes(size, resizing);
    }
    // The resizing itself changed cards that now have their sizes.
    fileInfos_.sizesChecked();
}

}  // namespace tesselwick
