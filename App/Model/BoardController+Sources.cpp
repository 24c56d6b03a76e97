/*
 * Keeps the board's source folders: adds and removes them, opens access to them, scans them and
 * watches them for changes. The folder list lives in the record; resolved paths, running scans and
 * the status line are held beside it and keyed by folder id. A scan starts in rescan, reads on a
 * worker when there is one, and posts its result to the main loop, where applyScan takes it over.
 * Methods that change the list update the record first, because rescan and restartWatcher read the
 * folders from there.
 */
#include <algorithm>
#include <unordered_set>

#include "Files/CancellableFileInfoReader.h"
#include "Layout/PathComponents.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"
#include "Platform/LocalFileInfoReader.h"
#include "Platform/PlainFileAccess.h"

namespace tesselwick {

namespace {

// Plain text prefixes, no separator added: "/a/b" and "/a/bc" count as nested,
// which keeps access open rather than ending it too early.
bool nested(const std::string& a, const std::string& b) { return a.starts_with(b) || b.starts_with(a); }

// The folder itself or anything below it, whatever the subfolder setting.
bool isUnder(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    const bool slashed = !folder.empty() && folder.back() == '/';
    // The character after the prefix must be a slash, so "/a/bc/x" is not under "/a/b" while
    // "/a/b/x" is. A folder that itself ends in a slash, such as "/", needs no further one.
    return path.starts_with(folder) && path.size() > folder.size() && (slashed || path[folder.size()] == '/');
}

}  // namespace

// The pointer leads into the record's own list and may dangle once that list changes, so callers
// copy what they need before modifying the record.
const SourceFolder* BoardController::findSource(const UUID& id) const {
    const auto& sources = record.get().sources;
    auto found = std::find_if(sources.begin(), sources.end(), [&](const SourceFolder& s) { return s.id == id; });
    return found == sources.end() ? nullptr : &*found;
}

void BoardController::setScanStatus(std::optional<std::string> text, std::optional<UUID> folder) {
    // Without a text the folder is cleared too, so a folder id is held only while a status line is
    // up.
    scanStatusFolder_ = text ? folder : std::nullopt;
    scanStatus.set(std::move(text));
}

void BoardController::saveRecordQuietly() {
    try {
        saveRecord(record.get());
    } catch (const std::exception&) {
        // The record is written again with the next save.
    }
}

SecurityScope& BoardController::securityScope() {
    if (services_.securityScope) return *services_.securityScope;
    // Built on first use and then kept, so later calls close what earlier ones opened on the same
    // scope.
    if (!ownSecurityScope_) ownSecurityScope_ = std::make_shared<SecurityScope>(std::make_shared<PlainFileAccess>());
    return *ownSecurityScope_;
}

std::shared_ptr<const FileInfoReader> BoardController::fileInfoReader() const {
    if (services_.fileInfoReader) return services_.fileInfoReader;
    // One reader serves every controller that was given none.
    static const auto local = std::make_shared<const LocalFileInfoReader>();
    return local;
}

void BoardController::addSources(const std::vector<std::string>& paths, bool includeSubfolders) {
    for (const std::string& given : paths) {
        const std::string path = standardizedPath(given);
        const auto& sources = record.get().sources;
        // Compared after standardizing, so two spellings of one path count as the same folder. The
        // list is read afresh for each path, which also catches a duplicate within the same call.
        if (std::any_of(sources.begin(), sources.end(), [&](const SourceFolder& s) { return s.path == path; })) {
            continue;
        }
        SourceFolder source{UUID::random(), path, securityScope().makeBookmark(given), includeSubfolders};
        record.modify([&](BoardRecord& value) { value.sources.push_back(source); });
        resolvedSourceURLs_[source.id] = securityScope().open(source.bookmark, path).path;
        // The folder has to be in the record by now, since rescan looks it up by id and returns
        // when it finds none.
        rescan(source.id, true);
    }
    saveRecordQuietly();
    restartWatcher();
}

void BoardController::openLocations() {
    // Worked on as a copy and set only if something changed, so observers are not told of an
    // unchanged record.
    BoardRecord updated = record.get();
    bool changed = false;
    for (SourceFolder& source : updated.sources) {
        SecurityScope::Opened opened = securityScope().open(source.bookmark, source.path);
        resolvedSourceURLs_[source.id] = opened.path;
        if (opened.refreshed) {
            source.bookmark = opened.refreshed;
            changed = true;
        }
        if (opened.path != source.path) {
            source.path = opened.path;
            changed = true;
        }
    }
    if (changed) record.set(std::move(updated));
    saveRecordQuietly();

    auto reader = fileInfoReader();
    for (const auto& [id, card] : document_.items()) {
        // Loose file cards belong to no folder, so no scan would bring their attributes; they are
        // read here one by one.
        if (card.kind != ItemKind::file || card.sourceID || !card.path) continue;
        if (auto info = reader->read(securityScope().open(card.bookmark, *card.path).path)) {
            std::string path = info->path;
            fileInfos_.set(std::move(path), std::move(*info));
        }
    }

    // The ids are collected first, so the loop does not walk the record's list while rescans run.
    std::vector<UUID> ids;
    for (const SourceFolder& source : record.get().sources) ids.push_back(source.id);
    for (const UUID& id : ids) rescan(id, false);
    restartWatcher();
    rebuildSearchIndexSoon();
}

std::optional<FileInfo> BoardController::info(const CanvasItem& item) const {
    if (!item.path) return std::nullopt;
    const FileInfo* info = fileInfos_.find(*item.path);
    if (!info) return std::nullopt;
    return *info;
}

// Starts a fresh scan of one folder and replaces the one in progress, if there is one. The two
// parts of a ticket do different work: the flag lets the reader stop early, and the token makes
// the main loop drop a result that arrives anyway.
void BoardController::rescan(const UUID& id, bool thenFit) {
    const SourceFolder* found = findSource(id);
    if (!found) return;
    SourceFolder source = *found;
    if (auto older = rescanTasks_.find(id); older != rescanTasks_.end()) {
        older->second.token->cancel();
        older->second.flag->cancel();
    }
    setScanStatus(BoardControllerTexts::readingFolder(lastPathComponent(source.path)), id);

    RescanTicket ticket{TaskToken::make(), std::make_shared<CancelFlag>()};
    rescanTasks_[id] = ticket;

    std::weak_ptr<BoardController> weak = weak_from_this();
    std::shared_ptr<MainLoop> loop = services_.loop;
    // The job carries its own copies and only a weak reference to the controller, so it can
    // outlive the controller. The board is not touched until the posted step runs on the main
    // loop.
    auto job = [weak, loop, ticket, source, thenFit, reader = fileInfoReader()] {
        auto flag = ticket.flag;
        CancellableFileInfoReader cancellable(*reader, [flag] { return flag->isCancelled(); });
        auto result = std::make_shared<FolderScanner::Result>(FolderScanner{kScanLimit}.scan(source, cancellable));
        loop->post([weak, ticket, source, thenFit, result] {
            // Checked on arrival, because the scan may have been cancelled after its result was
            // posted.
            if (ticket.token->isCancelled()) return;
            if (auto self = weak.lock()) self->applyScan(*result, source, thenFit);
        });
    };
    if (services_.workers) {
        services_.workers->run(Workers::Priority::userInitiated, std::move(job));
    } else {
        // Without workers the scan runs on the calling thread, and its result is still posted to
        // the loop.
        job();
    }
}

void BoardController::restartWatcher() {
    // The old watcher is stopped before its successor is built; the new one covers all folders in
    // the record.
    if (watcher_) watcher_->stop();
    std::vector<std::string> paths;
    for (const SourceFolder& source : record.get().sources) paths.push_back(source.path);
    std::weak_ptr<BoardController> weak = weak_from_this();
    std::weak_ptr<SystemLog> log = services_.log;
    watcher_ = std::make_unique<FolderWatcher>(
        paths, kWatcherLatency,
        [weak](const std::vector<std::string>& changed) {
            if (auto self = weak.lock()) self->filesChanged(changed);
        },
        services_.loop, services_.folderEvents,
        [log](const std::string& line) {
            if (auto sink = log.lock()) sink->write(BoardControllerTexts::logCategory, line);
        });
}

// Each folder is rescanned once, however many of its files changed. A change under two overlapping
// folders rescans both.
void BoardController::filesChanged(const std::vector<std::string>& paths) {
    // Changed files are read again and removed ones leave the index at the next look.
    if (services_.contentIndexer) services_.contentIndexer->due(paths);
    std::vector<UUID> affected;
    for (const SourceFolder& source : record.get().sources) {
        if (std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return isUnder(p, source.path); })) {
            affected.push_back(source.id);
        }
    }
    for (const UUID& id : affected) rescan(id, false);
}

void BoardController::removeSource(const UUID& id) {
    const SourceFolder* found = findSource(id);
    if (!found) return;
    // Copied, because the entry that found points to is erased next and its path is needed further
    // down.
    const SourceFolder removed = *found;
    record.modify([&](BoardRecord& value) {
        std::erase_if(value.sources, [&](const SourceFolder& s) { return s.id == id; });
    });
    saveRecordQuietly();
    document_.removeSource(id);
    fileInfos_.eraseIf([&](const std::string& path, const FileInfo&) { return removed.contains(path); });

    // Its scan's result would be dropped anyway; the scanner can stop now. A
    // status line about the folder would otherwise stay up after it is gone.
    if (auto running = rescanTasks_.find(id); running != rescanTasks_.end()) {
        running->second.token->cancel();
        running->second.flag->cancel();
        rescanTasks_.erase(running);
    }
    if (scanStatusFolder_ == id) setScanStatus(std::nullopt, std::nullopt);

    const auto& remaining = record.get().sources;
    // Access is kept open while a remaining folder overlaps the removed one: with "/a" still
    // listed, removing "/a/b" closes nothing.
    if (std::none_of(remaining.begin(), remaining.end(),
                     [&](const SourceFolder& s) { return nested(s.path, removed.path); })) {
        auto resolved = resolvedSourceURLs_.find(id);
        // Closes the path that opening returned, which can differ from the path in the record.
        securityScope().close(resolved != resolvedSourceURLs_.end() ? resolved->second : removed.path);
    }
    resolvedSourceURLs_.erase(id);
    restartWatcher();
    rebuildSearchIndexSoon();
}

void BoardController::grantAccess(const UUID& id) {
    const SourceFolder* found = findSource(id);
    if (!found || !services_.dialogs) return;
    const std::string name = lastPathComponent(found->path);
    std::optional<std::string> chosen = services_.dialogs->chooseFolder(
        found->path, BoardControllerTexts::grantAccessMessage(name), std::string(BoardControllerTexts::grantAccessPrompt));
    // A dismissed dialog leaves the folder as it was.
    if (!chosen || chosen->empty()) return;

    std::optional<std::string> bookmark = securityScope().makeBookmark(*chosen);
    record.modify([&](BoardRecord& value) {
        for (SourceFolder& source : value.sources) {
            if (source.id != id) continue;
            // Only the path and bookmark are replaced. The id stays, so whatever is keyed by it
            // still refers to this folder.
            source.path = standardizedPath(*chosen);
            source.bookmark = bookmark;
        }
    });
    resolvedSourceURLs_[id] = securityScope().open(bookmark, *chosen).path;
    saveRecordQuietly();
    restartWatcher();
    // When this scan can read the folder, applyScan takes it off the needsAccess list.
    rescan(id, false);
}

void BoardController::setIncludeSubfolders(const UUID& id, bool on) {
    const SourceFolder* found = findSource(id);
    if (!found || found->includeSubfolders == on) return;
    record.modify([&](BoardRecord& value) {
        for (SourceFolder& source : value.sources) {
            if (source.id == id) source.includeSubfolders = on;
        }
    });
    saveRecordQuietly();
    rescan(id, false);
}

void BoardController::setNewFileHandling(NewFileHandling handling) {
    if (record.get().newFiles == handling) return;
    record.modify([&](BoardRecord& value) { value.newFiles = handling; });
    saveRecordQuietly();
    // Files already waiting in the inbox are sorted at once; those that arrive later are handled
    // by applyScan.
    if (handling == NewFileHandling::autoSort && !document_.inboxFiles().empty()) sortInbox(true);
}

}  // namespace tesselwick
