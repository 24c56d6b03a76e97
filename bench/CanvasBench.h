#pragma once

// What the canvas benchmarks share: a board of given items in a temporary
// store, its controller on a virtual clock and a shown 1280 × 800 canvas over
// it, with thumbnails from the source a benchmark chooses.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <functional>

#include "Canvas/CanvasView.h"
#include "CanvasBenchServices.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::bench {

// Groups of 200 cards, ten across. With `firstAsBall`, group 0 is collapsed
// into a ball of 300 × 356 points where groups 0, 1, 10 and 11 meet.
inline std::vector<CanvasItem> groupsOf200(int groups, bool firstAsBall = false) {
    std::vector<CanvasItem> items;
    for (int g = 0; g < groups; ++g) {
        Rect frame((g % 10) * 4600.0, (g / 10) * 2600.0, 4440, 2450);
        if (firstAsBall && g == 0) frame = Rect(4100, 2200, 300, 356);
        CanvasItem group = CanvasItem::region("Group " + std::to_string(g), frame, CanvasColor::blue);
        group.isCollapsed = firstAsBall && g == 0;
        items.push_back(group);
        for (int i = 0; i < 200; ++i) {
            std::string path = "/bench/" + std::to_string(g) + "/" + std::to_string(i) + (i % 2 ? ".jpg" : ".txt");
            CanvasItem card = CanvasItem::file(path, {frame.origin.x + 20 + (i % 20) * 220.0,
                                                      frame.origin.y + 60 + (i / 20) * 234.0},
                                               {200, 214});
            card.parentID = group.id;
            items.push_back(card);
        }
    }
    return items;
}

// 100 groups of 200 cards: 20,000 cards.
inline std::vector<CanvasItem> hundredGroups(bool firstAsBall = false) { return groupsOf200(100, firstAsBall); }


struct CanvasBench {
    QTemporaryDir folder;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{0});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<ThumbnailProvider> thumbnails;
    std::shared_ptr<BoardController> controller;
    std::unique_ptr<CanvasView> view;

    CanvasBench(std::shared_ptr<ThumbnailSource> source, const std::vector<CanvasItem>& items, Camera camera)
        : thumbnails(ThumbnailProvider::make(*loop, *workers, std::move(source), std::make_shared<PlainIcons>())) {
        auto store = std::make_shared<BoardStore>(folder.filePath("board.sqlite").toStdString());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        record.camera = camera;
        store->save(record);
        store->saveItems(record.id, items, {});
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        controller = BoardController::make(record, store, services);
        view = std::make_unique<CanvasView>(
            controller, std::make_shared<CanvasHUD>(),
            CanvasServices{loop, workers, thumbnails, VideoFrames::make(std::make_shared<NoVideo>()), nullptr});
        view->resize(1280, 800);
        view->show();
        loop->runPending();
    }
};

// Runs the benchmarks under an offscreen application; `release` drops what
// they made before the application goes.
inline int runCanvasBenchmarks(int argc, char** argv, const std::function<void()>& release) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The frames are painted at scale 2: the view must know it, or it upscales.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QApplication::setFont(QFont("DejaVu Sans"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    return 0;
}

}  // namespace tesselwick::bench
