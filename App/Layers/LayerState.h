#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Foundation/Rect.h"
#include "Layers/LayerColor.h"
#include "Layers/LayerPath.h"
#include "Layers/LayerValue.h"
#include "Layers/Transform3D.h"

namespace tesselwick {

enum class ContentsGravity { resize, resizeAspect, resizeAspectFill };
enum class ContentsFilter { linear, trilinear };
enum class CornerCurve { circular, continuous };

// Which corners a corner radius rounds; y grows downward, so minY is the top.
enum CornerMask : unsigned {
    minXMinYCorner = 1,
    maxXMinYCorner = 2,
    minXMaxYCorner = 4,
    maxXMaxYCorner = 8,
    allCorners = 15,
};

// The drawable properties every layer has: its model values, or a copy with
// animations applied for painting. What every layer's placing reads comes first,
// to share cache lines.
struct LayerState {
    Rect bounds;
    Point position;
    Point anchorPoint{0.5, 0.5};
    double zPosition = 0;
    double opacity = 1;
    bool isHidden = false;
    bool masksToBounds = false;
    bool isDoubleSided = true;
    QImage contents;
    ContentsGravity contentsGravity = ContentsGravity::resize;
    double contentsScale = 1;
    ContentsFilter minificationFilter = ContentsFilter::linear;
    LayerColor backgroundColor;
    double borderWidth = 0;
    LayerColor borderColor = LayerColor::rgb(0, 0, 0);
    double cornerRadius = 0;
    unsigned maskedCorners = allCorners;
    CornerCurve cornerCurve = CornerCurve::circular;
    double shadowOpacity = 0;
    double shadowRadius = 3;
    Size shadowOffset{0, 3};
    LayerColor shadowColor = LayerColor::rgb(0, 0, 0);
    std::optional<LayerPath> shadowPath;
    // Last: painting reads them only for layers that are not plainly placed.
    Transform3D transform;
    Transform3D sublayerTransform;

    Rect frame() const;
    // Layer points to the superlayer's points, before its sublayer transform.
    Transform3D toSuperlayer() const;
    // The superlayer's sublayer transform, about its anchor point.
    Transform3D sublayerMatrix() const;
    // toSuperlayer flattened to the plane; cheap for the identity transform.
    QTransform toSuperlayerPlane() const { return toSuperlayerPlane(transform.isIdentity()); }
    QTransform toSuperlayerPlane(bool identityTransform) const;
    // How far the layer's points move into the superlayer's when its transform is the identity.
    Point planeOffset() const;
    bool isDrawable() const;
    // Bounds as a Qt rectangle, standardized.
    QRectF boundsRect() const;
    // How many of shadow, background, contents and border the layer paints.
    int ownPaintParts() const;
    // Bounds widened by the shadow's reach: where the layer itself can paint, in its points.
    Rect ownPaintExtent() const;
    // Identifies what the layer itself paints, wherever it is placed: equal keys paint alike.
    std::uint64_t ownPaintKey() const;
    // ownPaintKey in two steps: everything but the bounds, which placing leaves
    // alone (so a layer can keep it while it is moved), then the bounds mixed in.
    std::uint64_t looksKey() const;
    static std::uint64_t ownPaintKey(std::uint64_t looksKey, const Rect& bounds);

    // The value at a key path ("bounds", "bounds.size", "transform.scale", …); none for other keys.
    std::optional<LayerValue> value(std::string_view keyPath) const;
    // Sets a key path from a value of its kind; false for other keys or kinds.
    bool setValue(std::string_view keyPath, const LayerValue& value);
};

// Whether a key has a default implicit animation.
bool isAnimatableKey(std::string_view key);

}  // namespace tesselwick
