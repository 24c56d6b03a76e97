#pragma once

#include <QColor>
#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Foundation/Rect.h"
#include "Platform/Media/PixelImage.h"
#include "Runtime/MainLoop.h"
#include "Runtime/SerialQueue.h"

namespace tesselwick {

// Paints every card, note and label of a far-out board into one bitmap, off the
// main thread, from a snapshot the canvas takes. Only the newest result counts:
// at most one snapshot waits, and a newer one replaces it before it is drawn.
class OverviewRenderer : public std::enable_shared_from_this<OverviewRenderer> {
public:
    struct Element {
        Rect frame;
        QColor color;
        PixelImagePointer image;
        bool isNote = false;
        bool isMedia = false;
    };
    struct Snapshot {
        std::vector<Element> items;
        Rect bounds;
        QColor cardColor;
    };
    // The image (null when none could be drawn) and the board rectangle it covers.
    using Completion = std::function<void(QImage image, Rect bounds)>;

    static constexpr double kLargestSide = 6144;

    OverviewRenderer(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers);

    std::uint64_t generation = 0;

    // Main thread; the completion runs on the main loop, only when no newer
    // render was asked for meanwhile.
    void render(Snapshot snapshot, double pixelsPerPoint, Completion completion);
    // Bitmaps the workers drew so far.
    std::uint64_t drawnCount() const { return waiting_->drawn.load(); }
    // The bitmap; null when it cannot be allocated.
    static QImage draw(const Snapshot& snapshot, double pixelsPerPoint);
    // The `pixels` of a bitmap whose top-left corner is the board point
    // `origin`, at `k` pixels a board point: the same pixels a whole bitmap
    // of these items has there.
    static QImage drawArea(const std::vector<Element>& items, Point origin, double k, const QRect& pixels);
    // The bitmap's pixel size for these bounds and scale, and the scale used.
    static QSize bitmapSize(const Rect& bounds, double pixelsPerPoint, double* scale = nullptr);

private:
    struct Request {
        std::uint64_t token = 0;
        Snapshot snapshot;
        double pixelsPerPoint = 1;
        Completion completion;
    };
    // The one request not yet picked up; shared with the queued job.
    struct Waiting {
        std::mutex mutex;
        std::optional<Request> request;
        std::atomic<std::uint64_t> drawn{0};
    };
    // Worker side: draws the waiting request, if any, and posts it back.
    static void drawWaiting(const std::shared_ptr<Waiting>& waiting, const std::weak_ptr<OverviewRenderer>& weak,
                            const std::shared_ptr<MainLoop>& loop);

    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    SerialQueue queue_;
};

}  // namespace tesselwick
