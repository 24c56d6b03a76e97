#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Foundation/Rect.h"
#include "Platform/Media/PixelImage.h"
#include "Runtime/MainLoop.h"
#include "Runtime/SerialQueue.h"

namespace tesselwick {

// Paints every card, note and label of a far-out board into one bitmap, off the
// main thread, from a snapshot the canvas takes. Only the newest result counts.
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
    // The bitmap; null when it cannot be allocated.
    static QImage draw(const Snapshot& snapshot, double pixelsPerPoint);
    // The bitmap's pixel size for these bounds and scale, and the scale used.
    static QSize bitmapSize(const Rect& bounds, double pixelsPerPoint, double* scale = nullptr);

private:
    std::shared_ptr<MainLoop> loop_;
    SerialQueue queue_;
};

}  // namespace tesselwick
