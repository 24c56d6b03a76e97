/*
 * Builds a complete canvas for benchmarks and drives it with synthetic mouse input. The
 * constructor fills a temporary store, makes the controller over it, shows the view and runs the
 * pending loop work, so a benchmark starts with set-up behind it. The mouse helpers then take
 * world points and deliver events straight to the view.
 */
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "Canvas/CanvasView.h"
#include "CanvasBenchServices.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::bench {

// A real controller over a temporary store, with its canvas shown at 1280 × 800.
struct Board {
    // Members are destroyed in reverse order, so the view and controller go before the loop, and
    // the folder holding the database goes last.
    QTemporaryDir folder;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{0});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    // Dereferences loop and workers, which therefore must be declared above it.
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, std::make_shared<InstantThumbnails>(), std::make_shared<PlainIcons>());
    std::shared_ptr<BoardController> controller;
    std::unique_ptr<CanvasView> view;

    Board(const std::vector<CanvasItem>& items, Camera camera) {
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

    // Converts with the camera as it stands at the call, so the same world point lands elsewhere
    // in the view after a pan or zoom. sendEvent delivers synchronously: the view has handled the
    // event on return, which is why a stack object will do.
    void mouse(QEvent::Type type, Point world, Qt::MouseButton button, Qt::MouseButtons buttons) {
        Point p = view->camera.toView(world);
        QPointF local(p.x, p.y);
        QMouseEvent event(type, local, local, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void press(Point world) { mouse(QEvent::MouseButtonPress, world, Qt::LeftButton, Qt::LeftButton); }
    // Qt reports no changed button for a move and lists the held one separately; a release
    // likewise no longer lists the button let go.
    void moveTo(Point world) { mouse(QEvent::MouseMove, world, Qt::NoButton, Qt::LeftButton); }
    void release(Point world) { mouse(QEvent::MouseButtonRelease, world, Qt::LeftButton, Qt::NoButton); }
};

}  // namespace tesselwick::bench
