// Building the Shelf's collections from an open board of 20,000 files in 5
// source folders and 50 groups, as every redraw of the Shelf does. Against
// the 16.7 ms of a 60 Hz frame, a build should take at most 8 ms (ratio ≤ 0.48).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Foundation/FNV1a.h"
#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfCollection.h"

using namespace tesselwick;

namespace {

constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 4000;
constexpr int kGroups = 50;

// Real entries with spread-out dates, some without a creation date.
class SpreadDatesReader final : public FileInfoReader {
public:
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name, std::string path) const override {
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        if (!info) return info;
        std::uint64_t hash = FNV1a::hash(name);
        info->modified = Date{double(hash % 1000000)};
        info->created = hash % 7 == 0 ? std::nullopt : std::optional<Date>(Date{double((hash >> 20) % 1000000)});
        return info;
    }

private:
    LocalFileInfoReader local_;
};

struct Fixture {
    std::filesystem::path root;
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::shared_ptr<BoardController> controller;
    std::vector<PinnedFile> pins;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-shelf-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::vector<std::string> folders;
        for (int f = 0; f < kFolders; ++f) {
            auto folder = root / ("Folder " + std::to_string(f));
            std::filesystem::create_directories(folder / "Sub");
            for (int i = 0; i < kFilesPerFolder; ++i) {
                auto file = (i % 4 == 0 ? folder / "Sub" : folder) / ("file " + std::to_string(i) + ".txt");
                std::ofstream{file};
            }
            folders.push_back(folder.string());
        }
        store = std::make_shared<BoardStore>((root / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        ControllerServices services;
        auto workers = std::make_shared<ManualWorkers>();
        services.loop = loop;
        services.workers = workers;
        services.fileInfoReader = std::make_shared<SpreadDatesReader>();
        controller = BoardController::make(record, store, services);
        controller->addSources(folders, true);
        workers->runAll();
        loop->runPending();
        groupCards();
        for (int i = 0; i < 20; ++i) pins.push_back({(root / ("pin " + std::to_string(i))).string(), std::nullopt});
    }
    ~Fixture() {
        controller.reset();
        store.reset();
        std::filesystem::remove_all(root);
    }

    // Every card into one of 50 top-level groups, 400 cards each, in place of
    // the groups the first scan made.
    void groupCards() {
        std::vector<UUID> cards;
        std::vector<UUID> scanGroups;
        for (const auto& [id, item] : controller->document().items()) {
            if (item.kind == ItemKind::file) cards.push_back(id);
            if (item.kind == ItemKind::region) scanGroups.push_back(id);
        }
        controller->document().perform("Group", [&](Transaction& transaction) {
            for (const UUID& id : scanGroups) transaction.remove(id);
            std::vector<UUID> groups;
            for (int g = 0; g < kGroups; ++g) {
                CanvasItem region = CanvasItem::region("Group " + std::to_string(g),
                                                       Rect(g * 5000.0, -10000, 4000, 4000), std::nullopt);
                region.id = UUID::random();
                groups.push_back(region.id);
                transaction.set(region);
            }
            for (std::size_t index = 0; index < cards.size(); ++index) {
                transaction.update(cards[index],
                                   [&](CanvasItem& card) { card.parentID = groups[index % groups.size()]; });
            }
        });
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void BM_ShelfCollections(benchmark::State& state) {
    Fixture& f = fixture();
    if (f.controller->infoByPath().size() != kFolders * kFilesPerFolder || f.controller->groups().size() != kGroups) {
        state.SkipWithError(("the board was not built as planned: " + std::to_string(f.controller->infoByPath().size()) + " files, " + std::to_string(f.controller->groups().size()) + " groups").c_str());
        return;
    }
    for (auto _ : state) {
        auto collections = ShelfCollection::collections(f.pins, f.controller.get());
        benchmark::DoNotOptimize(collections.data());
    }
}
BENCHMARK(BM_ShelfCollections)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
