/*
 * Links cards to the files behind them: opening and revealing files, moving them to the trash, and
 * making cards for dropped or converted files. Paths are standardized before they are looked up,
 * so one file does not get two cards through two spellings. The methods that change the board edit
 * the document first, then the selection, and then ask for a new search index. File infos are
 * stored beside the document under the same paths and have to be added and erased along with the
 * cards.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include "Layout/CardSizing.h"
#include "Layout/GroupLayout.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

namespace {

// Gives "b.txt" for "/a/b.txt", and an empty string when there is no path.
std::string lastComponent(const std::optional<std::string>& path) {
    return path ? std::filesystem::path(*path).filename().string() : std::string();
}

// Lines beyond the limit are left out without a mark, and no newline follows the last one: a, b, c
// with a limit of 2 gives a and b.
std::string joinedLines(const std::vector<std::string>& lines, std::size_t limit) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size() && i < limit; ++i) {
        if (i > 0) joined += '\n';
        joined += lines[i];
    }
    return joined;
}

}  // namespace

// Ids that are unknown, belong to other kinds of item or have no path are skipped, so the result
// can be shorter than `ids`.
std::vector<std::string> BoardController::fileURLs(const IDSet& ids) const {
    std::vector<std::string> paths;
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (item && item->kind == ItemKind::file && item->path) paths.push_back(*item->path);
    }
    return paths;
}

void BoardController::open(const IDSet& ids) {
    if (!services_.workspace) return;
    // One file that fails does not stop the rest. The failures are gathered into a single message,
    // which names the file when there is one and gives the count otherwise.
    std::vector<std::string> unopened;
    for (const std::string& path : fileURLs(ids))
        if (!services_.workspace->open(path)) unopened.push_back(path);
    if (unopened.empty()) return;
    showFailure(unopened.size() == 1 ? BoardControllerTexts::noAppFor(lastComponent(unopened.front()))
                                     : BoardControllerTexts::noAppForFiles(unopened.size()),
                unopened);
}

void BoardController::revealNoticeFiles() {
    const std::vector<std::string>& files = noticeFiles.get();
    if (services_.workspace && !files.empty()) services_.workspace->reveal(files);
}

void BoardController::moveToTrash(const IDSet& ids) {
    std::vector<const CanvasItem*> files;
    for (const UUID& id : ids) {
        const CanvasItem* item = document_.find(id);
        if (item && item->kind == ItemKind::file) files.push_back(item);
    }
    // Without dialogs the question cannot be asked, so nothing is moved.
    if (files.empty() || !services_.dialogs) return;

    Dialogs::Confirmation question;
    question.message = files.size() == 1 ? BoardControllerTexts::trashOneFile(lastComponent(files.front()->path))
                                         : BoardControllerTexts::trashFiles(files.size());
    question.informative = BoardControllerTexts::trashInformative;
    question.confirmButton = BoardControllerTexts::moveToTrash;
    question.cancelButton = BoardControllerTexts::cancel;
    if (!services_.dialogs->confirm(question)) return;

    IDSet trashed;
    std::vector<std::string> failed;
    for (const CanvasItem* file : files) {
        // A card without a path is neither trashed nor listed as failed; it stays on the board.
        if (!file->path) continue;
        // A missing workspace counts as a failure, so the card stays and its file is listed in the
        // alert.
        if (services_.workspace && services_.workspace->moveToTrash(*file->path)) {
            trashed.insert(file->id);
            fileInfos_.erase(*file->path);
        } else {
            failed.push_back(lastComponent(file->path));
        }
    }
    // `files` points into the document: nothing above changed it.

    // No undo may bring back a card whose file is gone.
    document_.forgetHistory(trashed);
    document_.perform(std::string(BoardControllerTexts::moveToTrash), false,
                      [&](Transaction& transaction) { document_.deleteItems(trashed, transaction); });
    // Takes out just the trashed cards; a card whose file could not be moved remains selected.
    IDSet kept = selection_;
    for (const UUID& id : trashed) kept.erase(id);
    setSelection(std::move(kept));
    rebuildSearchIndexSoon();
    // Shown after the board, selection and index request are dealt with, so the alert does not
    // hold up the removal of the trashed cards.
    if (!failed.empty())
        services_.dialogs->alert(std::string(BoardControllerTexts::someNotTrashed),
                                 joinedLines(failed, kListedTrashFailures));
}

void BoardController::addFiles(const std::vector<std::string>& paths, Point point) {
    // NewFile::path and the views in `seen` point into these strings, so the vector must not grow
    // or be reordered once they have been taken.
    std::vector<std::string> standardized;
    standardized.reserve(paths.size());
    for (const std::string& given : paths) standardized.push_back(standardizedPath(given));

    // The readable new files in drop order, a path named twice handled once,
    // at its first place; the packing's slots follow them.
    struct NewFile {
        std::string* path;
        FileInfo info;
    };
    std::vector<NewFile> read;
    std::vector<Size> sizes;
    std::vector<UUID> existing;  // cards already on the board for dropped paths
    read.reserve(standardized.size());
    sizes.reserve(standardized.size());
    {
        // This block ends before the strings are moved from further down, so no view in the set is
        // left looking at a moved-from path.
        std::unordered_set<std::string_view> seen;
        seen.reserve(standardized.size());
        auto reader = fileInfoReader();
        for (std::string& path : standardized) {
            if (!seen.insert(path).second) continue;
            if (auto found = document_.itemByPath().find(path); found != document_.itemByPath().end()) {
                existing.push_back(found->second);
                continue;
            }
            std::optional<FileInfo> info = reader->read(path);
            if (!info) continue;  // unreadable drops go without a word
            // `sizes` and `read` grow together, so one slot number serves both of them and the
            // packing's origins.
            sizes.push_back(CardSizing::size(*info));
            read.push_back(NewFile{&path, std::move(*info)});
        }
    }
    // Aims at a roughly square block: 5 files give ceil(2.24) = 3 columns. With no readable file
    // the root is 0, and the maximum keeps the count at 1.
    int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(sizes.size())))));
    GroupLayout::Packing packing = GroupLayout::pack(
        sizes, columns,
        {point.x - GroupLayout::regionPadding, point.y - GroupLayout::regionPadding - GroupLayout::headerHeight});

    keepPreview();
    std::vector<UUID> added;
    added.reserve(read.size());
    fileInfos_.reserve(fileInfos_.byPath().size() + read.size());
    // Read once before any card is added. With a top of 7, three files get 8, 9 and 10, so they
    // lie above the existing cards in drop order.
    double topZ = document_.maxZ();
    std::string name(paths.size() == 1 ? BoardControllerTexts::addFile : BoardControllerTexts::addFiles);
    document_.commit(name, true, [&](Transaction& transaction) {
        for (std::size_t slot = 0; slot < read.size(); ++slot) {
            std::string& path = *read[slot].path;
            std::optional<std::string> bookmark = securityScope().makeBookmark(path);
            CanvasItem card = CanvasItem::file(path, packing.origins[slot], sizes[slot], read[slot].info.fileID,
                                               std::nullopt, bookmark);
            card.z = topZ + static_cast<double>(slot + 1);
            // The parent is the region under the card's centre, so a card that just overlaps a
            // region's edge does not join it.
            if (auto parent = document_.region(card.frame.center())) card.parentID = parent->id;
            securityScope().open(bookmark, path);
            // Must follow the card, bookmark and access calls above, which still read the path
            // that is moved away here.
            fileInfos_.set(std::move(path), std::move(read[slot].info));
            // The id is noted before the card is moved into the transaction.
            added.push_back(card.id);
            transaction.set(std::move(card));
        }
    });

    bool addedNone = added.empty();
    std::sort(added.begin(), added.end());
    IDSet selected(added.begin(), added.end());
    // Dropped files that already had cards are selected along with the new ones.
    selected.insert(existing.begin(), existing.end());
    setSelection(std::move(selected));
    rebuildSearchIndexSoon();
    auto view = canvas();
    if (!view) return;
    view->refreshFileInfo();
    // When the drop added nothing new, the view goes to a card that was already there. Taking the
    // smallest id makes the choice independent of drop order.
    if (addedNone && !existing.empty()) view->focus(*std::min_element(existing.begin(), existing.end()));
}

// Makes or reuses a card for each readable file and has the document place them beside the given
// card. Returns the ids that were placed, which may be none.
std::vector<UUID> BoardController::addConverted(const std::vector<std::filesystem::path>& urls, const UUID& beside) {
    std::vector<CanvasItem> cards;
    auto reader = fileInfoReader();
    for (const std::filesystem::path& url : urls) {
        const std::string path = standardizedPath(url.string());
        std::optional<FileInfo> info = reader->read(path);
        if (!info) continue;
        // The folder watcher may have been first: that card is placed, no second one made.
        if (auto found = document_.itemByPath().find(path); found != document_.itemByPath().end()) {
            if (const CanvasItem* existing = document_.find(found->second)) cards.push_back(*existing);
            continue;
        }
        const auto& sources = record.get().sources;
        // The first source folder that contains the path decides: its id goes on the card and no
        // bookmark is made. A file outside them all gets a bookmark instead of a source id.
        auto source = std::find_if(sources.begin(), sources.end(),
                                   [&](const SourceFolder& folder) { return folder.contains(path); });
        std::optional<std::string> bookmark;
        std::optional<UUID> sourceID;
        if (source == sources.end()) {
            // A loose file keeps its own access.
            bookmark = securityScope().makeBookmark(path);
            securityScope().open(bookmark, path);
        } else {
            sourceID = source->id;
        }
        // The zero origin is provisional, since `place` below settles where the cards go.
        CanvasItem card = CanvasItem::file(path, Point{0, 0}, CardSizing::size(*info), info->fileID, sourceID, bookmark);
        fileInfos_.set(path, std::move(*info));
        cards.push_back(std::move(card));
    }
    std::vector<UUID> placed = document_.place(cards, beside);
    // With nothing placed, the current selection and the search index are left as they were.
    if (placed.empty()) return placed;
    setSelection(IDSet(placed.begin(), placed.end()));
    if (auto view = canvas()) view->refreshFileInfo();
    rebuildSearchIndexSoon();
    return placed;
}

}  // namespace tesselwick
