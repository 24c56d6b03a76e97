#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "BoardBenchSupport.h"
#include "Model/BoardController.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::bench {

// A board controller loaded from a temporary store that holds `items`, with
// the attributes in `reader` and no content search; its search index is
// built. Meaning is read from names by the organizer when `readMeaning`, not
// at all otherwise. The folder goes when the board does.
struct StoreBenchBoard {
    std::filesystem::path folder;
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{760000000});
    std::shared_ptr<BoardController> controller;

    StoreBenchBoard(const std::vector<CanvasItem>& items, std::shared_ptr<TableReader> reader, bool readMeaning = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        store->save(record);
        store->saveItems(record.id, items, {});
        ControllerServices services;
        services.loop = loop;
        auto workers = std::make_shared<ManualWorkers>();
        services.workers = workers;
        services.calendar = Calendar("UTC", "en_US");
        services.fileInfoReader = std::move(reader);
        services.contentSearch = [] { return std::make_unique<NoContentSearch>(); };
        if (!readMeaning)
            services.meaningReader = [](const MapOrganizer&, const std::vector<FileRef>&,
                                        const MapOrganizer::IsCancelled&) { return std::optional<MapOrganizer::Analysis>(); };
        controller = BoardController::make(record, store, services);
        loop->advance(1);  // the index rebuild
        // Every batch of meaning, read and applied.
        if (readMeaning)
            while (workers->runAll() > 0) loop->advance(0);
    }
    StoreBenchBoard(const StoreBenchBoard&) = delete;
    StoreBenchBoard& operator=(const StoreBenchBoard&) = delete;
    ~StoreBenchBoard() {
        controller.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

}  // namespace tesselwick::bench
