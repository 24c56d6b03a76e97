// Live gesture steps with the whole main window observing the board, against
// the same steps observed by the canvas alone: 1,000 steps moving 50 cards on
// a 20,000-card board, nothing painted in either.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>

#include "Canvas/CanvasView.h"
#include "CanvasBench.h"
#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Views/MainView.h"

namespace {

using namespace tesselwick;
using namespace tesselwick::bench;

constexpr int kCards = 20000;
constexpr int kMoved = 50;
constexpr int kSteps = 1000;

std::vector<CanvasItem> boardCards() {
    std::vector<CanvasItem> items;
    items.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        CanvasItem card;
        card.id = UUID::random();
        card.kind = ItemKind::note;
        card.text = "card " + std::to_string(i);
        // 200 columns by 100 rows, spaced 220 across and 234 down: card 201 is at (220, 234).
        card.frame = Rect((i % 200) * 220.0, (i / 200) * 234.0, 200, 214);
        items.push_back(std::move(card));
    }
    return items;
}

// A stored board of 20,000 cards in a temporary data folder.
struct Setup {
    // Members are destroyed in reverse order, so the two folders, declared first, are removed only
    // after the services below have gone.
    QTemporaryDir data;
    QTemporaryDir config;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{0});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    // Uses the loop and the workers, and canvas uses all three. Members are initialised in
    // declaration order, so these lines must keep theirs.
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, std::make_shared<InstantThumbnails>(), std::make_shared<PlainIcons>());
    CanvasServices canvas{loop, workers, thumbnails, VideoFrames::make(std::make_shared<NoVideo>()), nullptr};

    Setup() {
        // The variables must point at the temporary folders before any default path is asked for.
        // The benchmarks ask for such paths again later, so they construct Setup first.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        std::filesystem::create_directories(std::filesystem::path(BoardStore::defaultPath()).parent_path());
        BoardStore store(BoardStore::defaultPath());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        store.save(record);
        // The cards are filed under the record's id, so the record is saved before them.
        store.saveItems(record.id, boardCards(), {});
    }
};

// 1,000 live steps moving the first 50 cards back and forth.
void runSteps(BoardController& controller) {
    IDSet moved;
    for (const auto& [id, item] : controller.document().items()) {
        // Takes the first 50 in the order in which items() yields them, which need not be the
        // order of the grid.
        if (moved.size() == kMoved) break;
        moved.insert(id);
    }
    const BoardDocument& document = controller.document();
    controller.beginGesture();
    // The direction alternates, so each step really changes the position left by the one before.
    for (int step = 0; step < kSteps; ++step)
        controller.live([&](Transaction& transaction) {
            document.move(moved, {step % 2 ? 5.0 : -5.0, 0}, transaction);
        });
    // Cancelled rather than committed, so the next iteration can begin a gesture of its own.
    controller.cancelGesture();
}

void BM_WindowObserving(benchmark::State& state) {
    // Declared first and so destroyed last: the model and the window use its loop, workers and
    // folders until they are gone.
    Setup setup;
    auto defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    auto settings = std::make_shared<AppSettings>(defaults, std::make_shared<InMemorySecretStore>(), nullptr, setup.loop);
    AppModel::Services services;
    services.board.loop = setup.loop;
    services.board.workers = setup.workers;
    services.defaults = defaults;
    services.settings = settings;
    AppModel model(std::move(services));
    MainView window(model, MainViewServices{setup.canvas, settings, defaults, {}});
    window.resize(1360, 860);
    window.show();
    // Runs what construction and showing have posted, so that this start-up work stays outside the
    // timing. runSteps itself never runs the loop.
    setup.loop->runPending();
    // Relies on the model having opened the stored board by now; current is dereferenced without a
    // test.
    for (auto _ : state) runSteps(*model.current.get());
}

void BM_CanvasAlone(benchmark::State& state) {
    Setup setup;
    auto store = std::make_shared<BoardStore>(BoardStore::defaultPath());
    ControllerServices services;
    services.loop = setup.loop;
    services.workers = setup.workers;
    // Setup has stored exactly one board, so the front one is the 20,000-card board.
    auto controller = BoardController::make(store->boards().front(), store, services);
    CanvasView view(controller, std::make_shared<CanvasHUD>(), setup.canvas);
    view.resize(1160, 800);
    view.show();
    setup.loop->runPending();
    for (auto _ : state) runSteps(*controller);
}

BENCHMARK(BM_WindowObserving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runCanvasBenchmarks(argc, argv, [] {}); }
