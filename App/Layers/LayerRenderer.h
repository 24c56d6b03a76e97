#pragma once

#include <QRect>
#include <QRectF>
#include <QTransform>
#include <memory>
#include <optional>

#include "Layers/FlatSublayers.h"
#include "Layers/Layer.h"
#include "Layers/LayerComposite.h"

class QPainter;

namespace tesselwick {

class FrameTarget;

// Paints a layer tree with QPainter onto any device, as it shows at a media time.
class LayerRenderer {
public:
    struct Stats {
        int painted = 0;    // layers drawn
        int culled = 0;     // subtrees skipped by one bounds test
        int composited = 0;  // layers drawn from a cached image of their own painting
        bool animating = false;  // some layer has animations (a view repaints next frame)
        int made = 0;  // images made for layers' own painting (composites, rasterized looks, their parts)
    };

    // The root is placed by its own position and transform in the device's
    // coordinates, as if its superlayer were the device.
    // `area`, in the device's coordinates, is the part to paint: what lies
    // outside it is culled, though not clipped.
    static Stats render(QPainter& painter, const Layer& root, double mediaTime,
                        const std::optional<QRectF>& area = std::nullopt);
    // Where a rectangle of the layer's points lands when its tree is rendered
    // from its root with the painter's transform the identity; empty while
    // something above hides it, and none while something there animates or
    // throws it off the plane.
    static std::optional<QRectF> deviceRect(const Layer& layer, const Rect& rect);

private:
    LayerRenderer(QPainter& painter, double mediaTime, const std::optional<QRectF>& area = std::nullopt);
    ~LayerRenderer();
    // Where a superlayer's sublayers go: its own plane to the device, its sublayer
    // transform, and the two combined for sublayers that stay in their plane.
    struct SublayerSpace {
        QTransform toDevice;
        QTransform parentToDevice;
        std::optional<Transform3D> sublayer;
    };
    // A layer's values as painted, model or presented.
    struct Shown {
        const LayerState& state;
        const LayerExtras& extras;
        bool drawable;
        bool identityTransform;
        bool identitySublayerTransform;
        bool presented;  // animations applied: not the model state
    };
    void paintTree(const Layer& layer, const SublayerSpace& space, double parentOpacity, bool insideClip);
    void placeLayer(const Layer& layer, const Shown& shown, const SublayerSpace& space, double parentOpacity,
                    bool insideClip);
    void paintLayer(const Layer& layer, const Shown& shown, const QTransform& toDevice, double opacity,
                    bool insideClip);
    void paintSublayers(const Layer& layer, const Shown& shown, const QTransform& toDevice, double opacity,
                        bool insideClip);
    void paintLeaf(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts);
    void paintOwn(const Layer& layer, const Shown& shown, const QTransform& toDevice);
    // Where a layer's content draws, in device pixels, when it can tell.
    std::optional<QRect> contentPixels(const Layer& layer, const Shown& shown, const QTransform& toDevice) const;
    void drawIntoFrame(const Layer& layer, const LayerState& s, const QTransform& toDevice);
    bool paintComposite(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts);
    void paintFlat(const FlatSublayers& flat, const QTransform& toDevice, double opacity);
    void paintFlatItem(const FlatSublayers::Item& item, double sx, double sy, double tx, double ty, double opacity);
    bool paintFlatGroup(const FlatSublayers& flat, const FlatSublayers::Group& group, double sx, double sy, double tx,
                        double ty);
    // The pixel clip once a clip to `bounds` (rounded or not) is laid on it through `toDevice`.
    std::optional<QRect> pixelClipWithin(const Rect& bounds, bool rounded, const QTransform& toDevice) const;

    // Before painting: the painter set for a layer, and the drawings held so far
    // drawn, unless only what goes through the target (which is held too, or
    // draws them first otherwise) comes next.
    QTransform placePainter(const QTransform& toDevice, bool flushCopies = true);

    QPainter& painter_;
    bool painterInDeviceSpace_ = false;
    double time_;
    QRectF deviceClip_;
    // The painter's clip as whole device pixels, while every clip set on it is
    // such a rectangle: images may then be copied onto the device by hand.
    std::optional<QRect> pixelClip_;
    std::unique_ptr<FrameTarget> target_;  // told the clip, so that held drawings may cut to it
    Stats stats_;
    LayerComposite composite_;
    double paintedOpacity_ = 1;  // the painter's opacity while a flat layout paints
    std::vector<std::uint32_t> nearGroups_;
};

}  // namespace tesselwick
