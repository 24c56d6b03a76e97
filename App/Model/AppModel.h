#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/AppSettings.h"
#include "Model/BoardController.h"
#include "Persistence/BoardStore.h"
#include "Platform/Defaults.h"
#include "Runtime/Published.h"

namespace tesselwick {

// The application's one model, on the main thread: the board database, the
// list of boards and the controller of the one open board, which it alone
// holds strongly. Creating it opens the last board, the first one, or a new
// "My Files". No operation throws. Ids are taken by value: callers often
// pass one from `boards`, which the operations replace.
class AppModel {
public:
    struct Services {
        ControllerServices board;  // for every controller it opens; its dialogs ask the user
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<const AppSettings> settings;
    };

    // Opens the store at BoardStore::defaultPath(), snapshots packed with zstd.
    explicit AppModel(Services services);
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Null when the database could not be opened; storeError then says why.
    const std::shared_ptr<BoardStore>& store() const { return store_; }
    const std::optional<std::string>& storeError() const { return storeError_; }

    // Makes the board open; nothing for the open board or an unknown id.
    void open(UUID id);
    // Stores and opens a new board with these folders as sources. Nothing
    // without a store.
    std::optional<UUID> createBoard(const std::string& name, const std::vector<std::string>& folders);
    // The open board's name is trimmed and never blank; another board's is stored as given.
    void rename(UUID id, const std::string& name);
    void reloadBoards();
    // Asks first. Afterwards another board is open, or a new "My Files".
    void deleteBoard(UUID id);
    // The chosen folders, or none when the user cancels.
    std::vector<std::string> chooseFolders(const std::optional<std::string>& startingAt,
                                           const std::string& prompt) const;

private:
    // The board services, with organizing reading the settings.
    ControllerServices boardServices() const;
    std::vector<BoardRecord> storedBoards() const;
    std::optional<BoardRecord> listed(const UUID& id) const;
    bool isOpen(const UUID& id) const;
    void openLastBoard();

    Services services_;
    std::shared_ptr<BoardStore> store_;
    std::optional<std::string> storeError_;

public:
    // In the store's order: by sortIndex, then by creation.
    Published<std::vector<BoardRecord>> boards;
    Published<std::shared_ptr<BoardController>> current;
    Published<bool> showQuickSwitcher{false};
};

}  // namespace tesselwick
