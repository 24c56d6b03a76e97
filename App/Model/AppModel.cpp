/*
 * Keeps three things in step: the stored boards, the published list of them and the controller of
 * the open board. Operations change the store or the controller first and then reload the list, so
 * the list shows what was stored. Switching boards closes and flushes the old controller before
 * the new one is made, and the chosen id is remembered for the next launch. Without a store, the
 * list stays empty and no board is opened or created.
 */
#include "Model/AppModel.h"

#include <algorithm>

#include "Model/AppModelTexts.h"
#include "Platform/Compression.h"

namespace tesselwick {

namespace {

constexpr std::string_view kLastBoardKey = "lastBoard";

}  // namespace

AppModel::AppModel(Services services) : services_(std::move(services)) {
    // Controllers receive only the board services, so the model's settings are copied in unless
    // the caller gave them their own.
    if (!services_.board.settings) services_.board.settings = services_.settings;
    try {
        store_ = std::make_shared<BoardStore>(BoardStore::defaultPath(), std::make_shared<Compression>());
        boards.set(storedBoards());
    } catch (const std::exception& error) {
        // The other methods test this pointer, so after a failure it must be null for them to do
        // nothing.
        store_.reset();
        storeError_ = error.what();
    }
    openLastBoard();
}

void AppModel::openLastBoard() {
    std::optional<UUID> last;
    // Missing or unparsable text leaves `last` empty, which equals no record's id, and the first
    // board is chosen instead.
    if (auto text = services_.defaults->string(kLastBoardKey)) last = UUID::parse(*text);
    const std::vector<BoardRecord>& list = boards.get();
    auto chosen = std::find_if(list.begin(), list.end(), [&](const BoardRecord& record) { return record.id == last; });
    if (chosen == list.end() && !list.empty()) chosen = list.begin();
    if (chosen != list.end()) {
        open(chosen->id);
    } else if (store_) {
        createBoard(std::string(AppModelTexts::firstBoardName), {});
    }
}

std::vector<BoardRecord> AppModel::storedBoards() const {
    if (!store_) return {};
    try {
        return store_->boards();
    } catch (const std::exception&) {
        return {};
    }
}

// Returns a copy, which stays usable after the list is replaced and can be edited without touching
// the list.
std::optional<BoardRecord> AppModel::listed(const UUID& id) const {
    for (const BoardRecord& record : boards.get()) {
        if (record.id == id) return record;
    }
    return std::nullopt;
}

bool AppModel::isOpen(const UUID& id) const {
    const auto& controller = current.get();
    return controller && controller->record.get().id == id;
}

ControllerServices AppModel::boardServices() const {
    ControllerServices services = services_.board;
    // Organizing reads the settings as they are when it runs.
    if (std::weak_ptr<const AppSettings> settings = services_.settings; !settings.expired()) {
        // A callback supplied by the caller is kept; only missing ones are filled in. They hold
        // the settings weakly, so they do not extend their life, and once the settings are gone
        // they answer with no plan and with keyword naming.
        if (!services.namingPlan) {
            services.namingPlan = [settings]() -> std::optional<NamingPlan> {
                auto current = settings.lock();
                return current ? current->namingPlan() : std::nullopt;
            };
        }
        if (!services.groupNaming) {
            services.groupNaming = [settings] {
                auto current = settings.lock();
                return current ? current->groupNaming.get() : GroupNaming::keywords;
            };
        }
    }
    return services;
}

void AppModel::reloadBoards() { boards.set(storedBoards()); }

void AppModel::open(UUID id) {
    if (!store_ || isOpen(id)) return;
    auto record = listed(id);
    if (!record) return;
    // The old board is written before the list is reloaded, so the list includes its last changes.
    if (const auto& old = current.get()) {
        old->close();
        old->flushSave();
    }
    reloadBoards();
    current.set(BoardController::make(*record, store_, boardServices()));
    services_.defaults->set(kLastBoardKey, id.text());
}

std::optional<UUID> AppModel::createBoard(const std::string& name, const std::vector<std::string>& folders) {
    if (!store_) return std::nullopt;
    std::int64_t sortIndex = 0;
    // One more than the highest index puts the new board last: with 0 and 4 in use it gets 5. The
    // first board gets 0.
    for (const BoardRecord& board : boards.get()) sortIndex = std::max(sortIndex, board.sortIndex + 1);

    BoardRecord record;
    record.id = UUID::random();
    record.name = name;
    record.created = services_.board.loop->date();
    record.sortIndex = sortIndex;
    try {
        store_->save(record);
    } catch (const std::exception&) {
        // The controller's save below writes the record again.
    }
    // open() accepts only listed ids, so the record is added here by hand. This also lets the
    // board open when the save above failed.
    boards.modify([&](std::vector<BoardRecord>& list) { list.push_back(record); });
    open(record.id);
    if (const auto& controller = current.get()) {
        if (!folders.empty()) controller->addSources(folders, services_.settings->includeSubfoldersByDefault.get());
        controller->flushSave();
    }
    reloadBoards();
    return record.id;
}

void AppModel::rename(UUID id, const std::string& name) {
    // The open board's controller holds its own record, so the name is changed there; changing
    // only the stored one would leave the two different.
    if (isOpen(id)) {
        current.get()->rename(name);
    } else if (auto record = listed(id)) {
        record->name = name;
        try {
            if (store_) store_->save(*record);
        } catch (const std::exception&) {
        }
    }
    reloadBoards();
}

void AppModel::deleteBoard(UUID id) {
    auto record = listed(id);
    if (!record) return;
    Dialogs::Confirmation question{AppModelTexts::deleteMessage(record->name),
                                   std::string(AppModelTexts::deleteInformative),
                                   std::string(AppModelTexts::deleteButton), std::string(AppModelTexts::cancelButton),
                                   Dialogs::Style::warning};
    const auto& dialogs = services_.board.dialogs;
    // Without dialogs nobody can confirm, so nothing is deleted.
    if (!dialogs || !dialogs->confirm(question)) return;

    if (isOpen(id)) {
        // Detached, a save still pending in the closed controller cannot
        // bring the deleted record back.
        const auto& controller = current.get();
        controller->close();
        controller->detachFromStore();
        current.set(nullptr);
    }
    if (store_) {
        try {
            store_->deleteBoard(id);
        } catch (const std::exception&) {
        }
    }
    reloadBoards();
    // Deleting a board that was not open leaves the current one alone; otherwise the first
    // remaining board takes over.
    if (!current.get() && !boards.get().empty()) open(boards.get().front().id);
    if (boards.get().empty()) createBoard(std::string(AppModelTexts::firstBoardName), {});
}

std::vector<std::string> AppModel::chooseFolders(const std::optional<std::string>& startingAt,
                                                 const std::string& prompt) const {
    const auto& dialogs = services_.board.dialogs;
    if (!dialogs) return {};
    return dialogs->chooseFolders({startingAt, prompt, std::string(AppModelTexts::chooseFoldersMessage)});
}

}  // namespace tesselwick
