#include "Model/BoardController.h"

#include "Canvas/ChangedItems.h"
#include "Foundation/TextTrimming.h"
#include "Model/AppSettings.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

namespace {

// A board whose items cannot be read opens empty; its rows stay as they are.
std::vector<CanvasItem> readItems(BoardStore& store, const UUID& board) {
    try {
        return store.items(board);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::shared_ptr<BoardController> BoardController::make(BoardRecord record, std::shared_ptr<BoardStore> store,
                                                       ControllerServices services) {
    auto controller = std::make_shared<BoardController>(Key(), std::move(record), std::move(store), std::move(services));
    controller->saving_.setSelf(std::shared_ptr<BoardSaving>(controller, &controller->saving_));
    controller->search_.setSelf(std::shared_ptr<BoardSearch>(controller, &controller->search_));
    controller->conversions_.setSelf(std::shared_ptr<ConversionJobs>(controller, &controller->conversions_));
    controller->organizer_.setSelf(std::shared_ptr<BoardOrganizer>(controller, &controller->organizer_));
    controller->load();
    controller->openLocations();
    return controller;
}

BoardController::BoardController(Key, BoardRecord record, std::shared_ptr<BoardStore> store,
                                 ControllerServices services)
    : services_(std::move(services)),
      store_(std::move(store)),
      document_(readItems(*store_, record.id)),
      record(std::move(record)),
      saving_(document_, this->record, store_, services_),
      search_(document_, fileInfos_, services_, store_, searchHooks()),
      conversions_(document_, services_, conversionHooks()),
      organizer_(document_, selection_, fileInfos_, this->record, store_, services_, organizerHooks()) {
    document_.takeDirty();  // loading marks nothing for saving
}

BoardSearch::Hooks BoardController::searchHooks() {
    return {
        .highlightChanged = [this] { if (auto view = canvas()) view->highlightChanged(); },
        .show = [this](std::string text) { show(text); },
        .showFailure = [this](std::string text) { showFailure(text); },
        .mapOrganizer = [this] { return organizer_.mapOrganizer(); },
        .contentFolders = [this] { return contentFolders(); },
    };
}

ConversionJobs::Hooks BoardController::conversionHooks() {
    return {
        .place = [this](const std::vector<std::filesystem::path>& urls, const UUID& beside) {
            return addConverted(urls, beside);
        },
        .show = [this](std::string text) { show(text); },
        .showFailure = [this](std::string text) { showFailure(text); },
        .report = [this](const std::exception& error, const std::string& title) { report(error, title); },
    };
}

BoardOrganizer::Hooks BoardController::organizerHooks() {
    return {
        .checkpoint = [this](const std::string& label, const std::string& author) { checkpoint(label, author); },
        .scheduleSave = [this] { scheduleSave(); },
        .flushSave = [this] { flushSave(); },
        .savePending = [this] { return saving_.isPending(); },
        .holdSaves = [this](bool held) { saving_.setHeld(held); },
        .show = [this](std::string text) { show(text); },
        .showFailure = [this](std::string text) { showFailure(text); },
        .canvas = [this] { return canvas(); },
        .animateNextChange = [this] { animateNextChange(); },
        .cardSizes = [this](const std::vector<UUID>& ids) { return cardSizes(ids); },
        .analyzeContents = [this] { return analyzeContents(); },
    };
}

std::vector<std::string> BoardController::contentFolders() const {
    std::vector<std::string> folders;
    for (const SourceFolder& source : record.get().sources) {
        if (auto url = resolvedSourceURLs_.find(source.id); url != resolvedSourceURLs_.end()) {
            folders.push_back(url->second);
        }
    }
    return folders;
}

bool BoardController::analyzeContents() const {
    return !services_.settings || services_.settings->analyzeContents.get();
}

void BoardController::load() {
    isEmpty.set(document_.items().empty());

    if (std::optional<CanvasItem> inbox = document_.inbox()) {
        auto children = document_.childrenByParent().find(inbox->id);
        if (children == document_.childrenByParent().end() || children->second.empty()) {
            document_.perform(std::string(BoardControllerTexts::tidyInbox), false,
                              [&](Transaction& transaction) { transaction.remove(inbox->id); });
            document_.takeDirty();
            try {
                store_->saveItems(record.get().id, {}, {inbox->id});
            } catch (const std::exception&) {
                // The Inbox is gone from the board all the same.
            }
        }
    }

    inboxCount.set(static_cast<std::int64_t>(document_.inboxFiles().size()));
    knownGroups_ = regionIDs();
    for (const auto& [id, item] : document_.items()) followRow(id, &item);

    // From here on every change reaches documentChanged, which keeps the cards' file table in step.
    fileInfos_.setCards(document_.items());
    std::weak_ptr<BoardController> weak = weak_from_this();
    document_.setOnChange([weak](const ChangeNotice& notice) {
        if (auto self = weak.lock()) self->documentChanged(notice);
    });
}

void BoardController::followRow(const UUID& id, const CanvasItem* item) {
    const bool isRow = item && item->role == RegionRole::row;
    if (!isRow && rowParents_.empty()) return;
    if (auto held = rowParents_.find(id); held != rowParents_.end()) {
        if (held->second) {
            auto count = rowsByParent_.find(*held->second);
            if (--count->second == 0) rowsByParent_.erase(count);
        }
        rowParents_.erase(held);
    }
    if (!isRow) return;
    rowParents_.emplace(id, item->parentID);
    if (item->parentID) ++rowsByParent_[*item->parentID];
}

IDSet BoardController::regionIDs() const {
    IDSet ids;
    for (const auto& [id, item] : document_.items()) {
        if (item.kind == ItemKind::region) ids.insert(id);
    }
    return ids;
}

void BoardController::documentChanged(const ChangeNotice& notice) {
    // One look-up per id: a drop of many files changes as many cards.
    // Parent ids arrive with the changed ids, so a change inside a group counts.
    // Every changed id arrives here, so the known regions follow those ids
    // rather than a walk over the whole board.
    const std::vector<ChangedItem> changes = changedItems(document_, notice.ids);
    const bool fileCardsChanged = fileInfos_.cardsChanged(changes, notice.movedOnly);
    bool groupsChanged = false;
    for (const auto& [id, item] : changes) {
        followRow(id, item);
        // The regions are known again before anyone is told, as groups() reads them.
        if (item && item->kind == ItemKind::region) {
            knownGroups_.insert(id);
            groupsChanged = true;
        } else if (knownGroups_.erase(id) > 0) {
            groupsChanged = true;
        }
    }
    bool empty = document_.items().empty();
    if (isEmpty.get() != empty) isEmpty.set(empty);
    if (groupsChanged) groupsRevision.set(groupsRevision.get() + 1);

    // Deleted file cards, and cards an undo brings back, change the file set
    // that the search and the sidebar's counts follow. A card leaving a file
    // another card still shows counts too: the index holds the card's id.
    if (fileCardsChanged) rebuildSearchIndexSoon();

    auto inboxFiles = static_cast<std::int64_t>(document_.inboxFiles().size());
    if (inboxCount.get() != inboxFiles) inboxCount.set(inboxFiles);

    // Views change no board state, so the items looked up above still stand.
    if (auto view = canvas()) view->itemsChanged(notice.ids, changes);
    scheduleSave();
}

void BoardController::setSelection(IDSet selection) {
    bool changed = selection != selection_;
    selection_ = std::move(selection);
    if (!changed) return;
    if (auto view = canvas()) view->selectionChanged();
}

void BoardController::close() {
    // Text still being typed becomes an edit before the flush below writes the board.
    if (auto view = canvas()) view->endTextEditing();
    // A pending preview is kept first: while saves are held the flush below
    // would write nothing and every change since the preview would be lost.
    keepPreview();
    checkpoint(std::string(BoardControllerTexts::yourArrangement), std::string(BoardControllerTexts::you));
    flushSave();
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    search_.stop();
    organizer_.stop();
    // The entries stay; their results are dropped and their scanners stop.
    for (auto& [id, ticket] : rescanTasks_) {
        ticket.token->cancel();
        ticket.flag->cancel();
    }
}

void BoardController::setCamera(const Camera& camera) {
    record.modify([&](BoardRecord& value) { value.camera = camera; });
    scheduleSave();
}

void BoardController::rename(const std::string& name) {
    std::string_view trimmed = trimmingWhitespaceAndNewlines(name);
    if (trimmed.empty()) return;
    record.modify([&](BoardRecord& value) { value.name = std::string(trimmed); });
    try {
        saveRecord(record.get());
    } catch (const std::exception&) {
        // The next flush writes the record again.
    }
}

bool BoardController::saveAISortRules(const AISortingSettings& settings) {
    if (organizeState.get().isRunning()) cancelOrganize();
    BoardRecord changed = record.get();
    changed.aiSorting = settings;
    if (saving_.isDetached()) return false;
    try {
        saveRecord(changed);
    } catch (const std::exception& error) {
        showFailure(std::string(BoardControllerTexts::sortingRulesFailed) + error.what());
        return false;
    }
    record.set(std::move(changed));
    return true;
}

}  // namespace tesselwick
