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

#include "ShelfBenchBoard.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/ShelfContent.h"
#include "System/ThumbnailProvider.h"

using namespace tesselwick;

namespace {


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

struct Fixture : bench::ShelfBenchBoard {
    std::shared_ptr<HeldThumbnails> source = std::make_shared<HeldThumbnails>();
    std::shared_ptr<ThumbnailProvider> thumbnails;
    std::shared_ptr<ShelfController> shelf;
    std::unique_ptr<QWidget> window;
    ShelfContent* content = nullptr;
    int filesPerFolder;

    explicit Fixture(int filesPerFolder)
        : ShelfBenchBoard({filesPerFolder, false, false}), filesPerFolder(filesPerFolder) {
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
    ~Fixture() { window.reset(); }

    void settle() {
        loop->runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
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
    if (f.builtAsPlanned(f.filesPerFolder)) return true;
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
