#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <functional>

#include "Layers/LayerState.h"

class QPainter;

namespace tesselwick {

class FrameTarget;
class Layer;

// A small layer's own painting (shadow, background, contents, border) flattened
// once into an image at its device scale, then drawn with one call a frame.
// Layers that look alike share one. Lives for one frame: it counts what it makes.
class LayerComposite {
public:
    // The largest side, in device pixels, that is flattened.
    static constexpr int kMaxSide = 64;
    // New composites a frame may make; past it layers paint directly, so a frame
    // at a new zoom costs about what painting them would.
    static constexpr int kFrameBudget = 512;
    // The largest side of a large composite: a rounded fill or a leaf of several
    // parts up to this size paints several times faster from an image. A large
    // one is made only once its look was asked for at the same scale on an
    // earlier frame: during a zoom, images used once would cost more than painting.
    static constexpr int kMaxLargeSide = 1024;
    // Pixels of new composites a frame may make.
    static constexpr std::int64_t kFramePixelBudget = 4 << 20;

    // Paints the layer from its composite, the painter in device coordinates;
    // false when the layer should paint directly instead.
    // `extent` and `key` are the state's ownPaintExtent and ownPaintKey.
    // The state is read only to make a missing composite.
    bool paint(FrameTarget& target, const LayerState& s, const Rect& extent, Point origin, std::uint64_t key,
               const QTransform& toDevice, bool large = false);

    // The composite last drawn for one layer, valid while the shared cache's generation holds.
    struct Recent {
        std::uint64_t id = 0;
        std::uint64_t generation = 0;
        const QImage* image = nullptr;
    };
    // The same for a layer placed by a plain scale and offset (device = point × scale + offset), the painter at
    // `opacity`; `extent` standardized. `recent`, when given, spares the cache lookup while it holds.
    bool paint(FrameTarget& target, double opacity, const LayerState& s, const Rect& extent, Point origin,
               std::uint64_t key, double sx, double sy, double dx, double dy, Recent* recent = nullptr,
               bool large = false);

    // A leaf's own parts (no shadow) flattened at its device size rounded to whole
    // pixels and the painter's opacity in steps of 1/kOpacitySteps, drawn centred
    // on whole pixels, the painter in device coordinates; false when it should
    // paint directly.
    static constexpr int kOpacitySteps = 64;
    // `pixelClip`: the painter's clip as whole device pixels when it is such a
    // rectangle (null when not known to be one), so the image can be copied by hand.
    // The image is kept with the layer; `s` is the state it shows (its model, or as animated).
    bool paintRasterized(FrameTarget& frame, const Layer& layer, const LayerState& s, const QTransform& toDevice,
                         const QRect* pixelClip = nullptr);
    // `part` drawn over `onto` (both premultiplied ARGB32, of one size) at `opacity`,
    // a multiple of 1/kOpacitySteps, to the same pixels as a painter's blit.
    static void blendOver(QImage& onto, const QImage& part, double opacity);
    // Fetch ahead what drawing a rasterized leaf from its kept image reads:
    // first where it is kept, a layer later its pixels.
    static void prefetchRasterized(const Layer& layer);
    // `held`: the blit will be held, so only what holding it reads is fetched.
    static void prefetchRasterizedPixels(const Layer& layer, bool held);

    // Several layers drawn as one image of `size` pixels at `at` (device pixels,
    // the painter in device coordinates), kept under `id`, which must tell apart
    // everything `make` paints. `make` paints them into a transparent image and
    // answers whether it painted only what `id` tells (else the image is not
    // kept). Made, like large composites, only once asked for on an earlier frame.
    bool paintMany(FrameTarget& target, std::uint64_t id, QPoint at, QSize size, Recent* recent,
                   const std::function<bool(QPainter&)>& make);

    // Images made so far this frame for layers' own painting: composites,
    // rasterized looks and the parts they are put together from.
    int made() const;

private:
    // The image kept under `id`, from `recent` while it holds.
    static const QImage* cached(std::uint64_t id, const Recent* recent);
    // Whether a new image of `size` fits this frame's budget, counting it when it does.
    bool mayMake(std::uint64_t id, QSize size, bool onlyIfAskedBefore);
    static const QImage* keep(std::uint64_t id, QImage image);
    static void copy(FrameTarget& target, QPoint at, std::uint64_t id, const QImage& image, Recent* recent);

    int made_ = 0;
    int rasterized_ = 0;  // rasterized looks put together
    int partsBefore_ = partsMadeOnThread();
    std::int64_t madePixels_ = 0;
    static int partsMadeOnThread();
};

}  // namespace tesselwick
