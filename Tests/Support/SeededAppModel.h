/*
 * Builds an AppModel over a board written to the stores beforehand, for tests that need a filled
 * one. The order of the members does the work: the temporary folders exist first, then the two
 * environment variables point at them, then the constructor stores the board and makes the model.
 * Destruction runs backwards, ending the model while folders and variables still stand.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Persistence/TemporaryFolder.h"
#include "Model/AppModel.h"
#include "Persistence/BoardStore.h"
#include "Platform/Defaults.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick::testing {

// The app's model over one stored board of groups of file cards, in data and
// settings folders of its own, which outlive it; made and ended on the loop's
// thread.
class SeededAppModel {
    TemporaryFolder data_;
    TemporaryFolder config_;
    ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.path().string()};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.path().string()};

public:
    struct Seed {
        std::string name = "Seeded";
        int groups = 40;
        int cardsPerGroup = 50;
        std::string cardFolder = "/seeded/files";
        bool cardFolderIsSource = false;
    };

    SeededAppModel(std::shared_ptr<MainLoop> loop, const Seed& seed) {
        std::filesystem::create_directories(data_.path() / "Tesselwick");
        // The board and its `lastBoard` setting are written first, so they are there when the
        // model is made.
        store(seed);
        AppModel::Services services;
        services.board.loop = std::move(loop);
        services.defaults = std::make_shared<Defaults>(Defaults::defaultPath());
        model = std::make_unique<AppModel>(std::move(services));
    }

    std::unique_ptr<AppModel> model;

private:
    static void store(const Seed& seed) {
        BoardStore store(BoardStore::defaultPath());
        BoardRecord record;
        record.id = UUID::random();
        record.name = seed.name;
        if (seed.cardFolderIsSource)
            record.sources.push_back(SourceFolder{UUID::random(), seed.cardFolder, std::nullopt, true});
        store.save(record);
        store.saveItems(record.id, items(seed), {});
        Defaults(Defaults::defaultPath()).set("lastBoard", Defaults::Value(record.id.text()));
    }

    static std::vector<CanvasItem> items(const Seed& seed) {
        std::vector<CanvasItem> items;
        for (int g = 0; g < seed.groups; ++g) {
            // Eight groups to a row: group 9 is in column 1, row 1, with its corner at (2400,
            // 2600). Regions of 2300 by 2500 leave gaps of 100.
            const Point corner{double(g % 8) * 2400, double(g / 8) * 2600};
            CanvasItem group = CanvasItem::region("Group " + std::to_string(g), Rect(corner.x, corner.y, 2300, 2500),
                                                  canvasColorCycling(g));
            items.push_back(group);
            for (int c = 0; c < seed.cardsPerGroup; ++c) {
                // Ten cards to a row, measured from the group's corner: card 13 is in column 3,
                // row 1, so it sits 692 right and 306 down. Only the path is made up here; no file
                // is written at it.
                CanvasItem card = CanvasItem::file(
                    seed.cardFolder + "/" + std::to_string(g) + "/" + std::to_string(c) + ".txt",
                    {corner.x + 32 + double(c % 10) * 220, corner.y + 72 + double(c / 10) * 234}, CanvasItem::fileCardSize);
                card.parentID = group.id;
                items.push_back(card);
            }
        }
        return items;
    }
};

}  // namespace tesselwick::testing
