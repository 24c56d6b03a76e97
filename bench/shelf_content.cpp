// The Shelf's content over an open board of 5 source folders and 50 groups,
// with every row's thumbnails cached; the argument is the number of files per
// folder (4000: the 20,000 files of the collections bench). Against the
// 16.7 ms of a 60 Hz frame, making the whole list should take at most 8 ms
// (ratio ≤ 0.48). A redraw after a change builds the collections afresh and
// updates the shown rows in place; the collections alone are measured too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QLayout>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Foundation/FNV1a.h"
#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/ShelfContent.h"
#include "System/ThumbnailProvider.h"

using namespace tesselwick;

namespace {

constexpr int kFolders = 5;
constexpr int kGroups = 50;

PixelImagePointer solid(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, 0x80);
    return PixelImage::make(width, height, width * 4, std::move(bytes));
}

// Thumbnails answered when the bench says so, all in one grey.
class HeldThumbnails final : public ThumbnailSource {
public:
    std::vector<Completion> waiting;
    Generation start(const std::string&, int, Completion completion) override {
        waiting.push_back(std::move(completion));
        return waiting.size();
    }
    void cancel(Generation) override {}
    void answerAll() {
        auto answering = std::move(waiting);
        waiting.clear();
        for (auto& completion : answering) completion(solid(120, 90));
    }
};

class Icons final : public FileIconSource {
public:
    PixelImagePointer icon(const std::string&) override { return solid(16, 16); }
};

// Real entries with spread-out dates.
class SpreadDatesReader final : public FileInfoReader {
public:
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name, std::string path) const override {
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        if (!info) return info;
        std::uint64_t hash = FNV1a::hash(name);
        info->modified = Date{double(hash % 1000000)};
        info->created = Date{double((hash >> 20) % 1000000)};
        return info;
    }

private:
    LocalFileInfoReader local_;
};

struct Fixture {
    std::filesystem::path root;
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<BoardController> board;
    std::shared_ptr<HeldThumbnails> source = std::make_shared<HeldThumbnails>();
    std::shared_ptr<ThumbnailProvider> thumbnails;
    std::shared_ptr<ShelfController> shelf;
    std::unique_ptr<QWidget> window;
    ShelfContent* content = nullptr;
    int filesPerFolder;

    explicit Fixture(int filesPerFolder) : filesPerFolder(filesPerFolder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-shelf-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::vector<std::string> folders;
        for (int f = 0; f < kFolders; ++f) {
            auto folder = root / ("Folder " + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int i = 0; i < filesPerFolder; ++i) std::ofstream{folder / ("file " + std::to_string(i) + ".txt")};
            folders.push_back(folder.string());
        }
        store = std::make_shared<BoardStore>((root / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.fileInfoReader = std::make_shared<SpreadDatesReader>();
        board = BoardController::make(record, store, services);
        board->addSources(folders, true);
        workers->runAll();
        loop->runPending();
        groupCards();

        thumbnails = ThumbnailProvider::make(*loop, *workers, source, std::make_shared<Icons>());
        ShelfController::Services shelfServices;
        shelfServices.loop = loop;
        shelf = ShelfController::make(shelfServices);
        ShelfViewServices views{shelf.get(), loop, [] { return nullptr; }, thumbnails, nullptr, [] {}};
        window = std::make_unique<QWidget>();
        window->resize(272, 480);
        content = new ShelfContent(views, board, window.get());
        content->resize(272, 480);
        window->show();
        // Every row's thumbnails into the cache.
        settle();
        source->answerAll();
        settle();
    }
    ~Fixture() {
        window.reset();
        board.reset();
        store.reset();
        std::filesystem::remove_all(root);
    }

    void settle() {
        loop->runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    void groupCards() {
        std::vector<UUID> cards;
        std::vector<UUID> scanGroups;
        for (const auto& [id, item] : board->document().items()) {
            if (item.kind == ItemKind::file) cards.push_back(id);
            if (item.kind == ItemKind::region) scanGroups.push_back(id);
        }
        board->document().perform("Group", [&](Transaction& transaction) {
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

// 20,000 files as the collections bench has them, and 2,000 where the widgets' share shows.
// Dropped before the application object, which the widgets need to the end.
std::map<int, std::unique_ptr<Fixture>>& fixtures() {
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

Fixture& fixture(const benchmark::State& state) {
    auto& slot = fixtures()[static_cast<int>(state.range(0))];
    if (!slot) slot = std::make_unique<Fixture>(static_cast<int>(state.range(0)));
    return *slot;
}

bool planned(benchmark::State& state) {
    Fixture& f = fixture(state);
    if (f.board->infoByPath().size() == std::size_t(kFolders * f.filesPerFolder) && f.board->groups().size() == kGroups) return true;
    state.SkipWithError("the board was not built as planned");
    return false;
}

// A pin comes and goes between redraws: the collections are built again and
// the Pinned row takes its new count in place.
void redrawAfterAPin(benchmark::State& state) {
    if (!planned(state)) return;
    Fixture& f = fixture(state);
    const std::string pinned = (f.root / "Folder 0" / "file 1.txt").string();
    for (auto _ : state) {
        state.PauseTiming();
        if (f.shelf->pinned().empty()) {
            f.shelf->pin({pinned});
        } else {
            f.shelf->unpin(f.shelf->pinned().front());
        }
        // The redraw the change posted is the one timed here.
        state.ResumeTiming();
        f.content->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.PauseTiming();
        f.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(redrawAfterAPin)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);

// Back from an opened collection: the whole list is made again, every row
// with its thumbnail stack, and laid out.
void makeTheList(benchmark::State& state) {
    if (!planned(state)) return;
    Fixture& f = fixture(state);
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.content->open("recent");
        f.content->rebuild();
        f.loop->advance(1);
        f.settle();
        f.content->back();
        state.ResumeTiming();
        f.content->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.PauseTiming();
        requests += f.source->waiting.size();
        f.source->answerAll();
        f.loop->advance(1);
        f.settle();
        state.ResumeTiming();
    }
    state.counters["uncached"] = double(requests);
}
BENCHMARK(makeTheList)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);

void collectionsOnly(benchmark::State& state) {
    if (!planned(state)) return;
    Fixture& f = fixture(state);
    for (auto _ : state) {
        auto collections = ShelfCollection::collections(*f.shelf, f.board.get());
        benchmark::DoNotOptimize(collections.data());
    }
}
BENCHMARK(collectionsOnly)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
