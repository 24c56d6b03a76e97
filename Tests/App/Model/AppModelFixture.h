#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Persistence/TemporaryFolder.h"
#include "FakePorts.h"
#include "Model/AppModel.h"
#include "Model/BoardController.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "SettingsFakes.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick::testing {

// Application models over a temporary data folder (a real SQLite file) and a
// temporary config folder (a real defaults file), on a virtual clock.
class AppModelFixture {
public:
    // 2025-03-04 15:07 in New York.
    static constexpr Date kStart{762811620};

    TemporaryFolder data;
    TemporaryFolder config;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().string()};
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.path().string()};
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(kStart);
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeSystemLog> log = std::make_shared<FakeSystemLog>();
    std::shared_ptr<Defaults> defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    std::shared_ptr<AppSettings> settings =
        std::make_shared<AppSettings>(defaults, std::make_shared<InMemorySecretStore>(),
                                      std::make_shared<FakeGroupNamers>(), loop);
    // Reads the files of cards without a source folder; the disk's reader when null.
    std::shared_ptr<const FileInfoReader> fileInfoReader;
    // The welcome guide the boards report finished steps to; none when null.
    std::shared_ptr<GuidePort> boardGuide;
    // The boards' desktop; none unless a test sets one before the model is made.
    std::shared_ptr<FakeWorkspace> boardWorkspace;
    std::unique_ptr<AppModel> makeModel() {
        AppModel::Services services;
        services.board.loop = loop;
        services.board.workers = workers;
        services.board.dialogs = dialogs;
        services.board.log = log;
        services.board.calendar = Calendar("America/New_York", "en_US");
        services.board.fileInfoReader = fileInfoReader;
        services.board.guide = boardGuide;
        services.board.workspace = boardWorkspace;
        services.defaults = defaults;
        services.settings = settings;
        return std::make_unique<AppModel>(std::move(services));
    }

    // A store on the same file the model opens, as a second reader.
    std::unique_ptr<BoardStore> openStore() const { return std::make_unique<BoardStore>(BoardStore::defaultPath()); }

    BoardRecord seedBoard(const std::string& name, std::int64_t sortIndex, double created = 0) const {
        BoardRecord record;
        record.id = UUID::random();
        record.name = name;
        record.sortIndex = sortIndex;
        record.created = Date{created};
        openStore()->save(record);
        return record;
    }

    // "name sortIndex" for each board, in list order.
    static std::vector<std::string> names(const std::vector<BoardRecord>& boards) {
        std::vector<std::string> result;
        for (const BoardRecord& board : boards) result.push_back(board.name + " " + std::to_string(board.sortIndex));
        return result;
    }
    std::vector<std::string> storedNames() const { return names(openStore()->boards()); }
    static std::string openName(const AppModel& model) {
        const auto& current = model.current.get();
        return current ? current->record.get().name : "(none)";
    }
    // A note added to the model's open board, waiting for the save delay.
    static UUID addNote(AppModel& model) {
        CanvasItem note;
        note.id = UUID::random();
        note.kind = ItemKind::note;
        note.frame = Rect{0, 0, 200, 100};
        model.current.get()->perform("Add Note", [&note](Transaction& change) { change.set(note); });
        return note.id;
    }

    // What a later launch reads.
    std::optional<std::string> storedLastBoard() const {
        return Defaults(Defaults::defaultPath()).string("lastBoard");
    }
};

}  // namespace tesselwick::testing
