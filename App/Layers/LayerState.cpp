/*
 * Works out where a layer lands in its superlayer, how far its own painting reaches and which key
 * identifies that painting, and reads or writes its properties by name. Placement goes through
 * toSuperlayer, which frame and toSuperlayerPlane flatten to the plane, while planeOffset is the
 * short way for an identity transform. The look is hashed apart from the bounds, so the first hash
 * can be kept when only the bounds change. value and setValue mirror each other and must agree on
 * the type held under each key.
 */
#include "Layers/LayerState.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Foundation/FNV1a.h"
#include "Layers/RenderCache.h"

namespace tesselwick {

namespace {

// The value must hold exactly T: get_if does no conversion, so a mismatch returns false and leaves
// the field as it was.
template <typename T>
bool assign(T& field, const LayerValue& value) {
    if (const T* v = std::get_if<T>(&value)) {
        field = *v;
        return true;
    }
    return false;
}

// Radians from -pi to pi, taken from the first row; a positive scale multiplies both arguments and
// so leaves the angle alone.
double rotationZ(const Transform3D& t) { return std::atan2(t.m[0][1], t.m[0][0]); }

// Replaces the scale on all three axes and keeps the other decomposed parts; none when the matrix
// can't be decomposed.
std::optional<Transform3D> withScale(const Transform3D& t, double s) {
    auto d = DecomposedTransform::of(t);
    if (!d) return std::nullopt;
    d->scale = {s, s, s};
    return d->recomposed();
}

std::optional<Transform3D> withRotationZ(const Transform3D& t, double angle) {
    auto d = DecomposedTransform::of(t);
    if (!d) return std::nullopt;
    d->skew = {0, 0, 0};
    // A turn about z takes half the angle: pi / 2 gives {0, 0, 0.707, 0.707}. This replaces the
    // whole rotation, so any tilt about x or y is lost.
    d->quaternion = {0, 0, std::sin(angle / 2), std::cos(angle / 2)};
    return d->recomposed();
}

}  // namespace

// The upright box around the mapped bounds, not the turned shape. With bounds 100 by 50, the
// anchor in the middle and position (200, 100), it is (150, 75, 100, 50); after a quarter turn it
// is (175, 50, 50, 100).
Rect LayerState::frame() const {
    QRectF mapped = toSuperlayer().flattened().mapRect(QRectF(bounds.origin.x, bounds.origin.y, bounds.size.width,
                                                              bounds.size.height));
    return {mapped.x(), mapped.y(), mapped.width(), mapped.height()};
}

// The order matters: the anchor point moves to the origin, the transform acts about it, and then
// the anchor lands on position.
Transform3D LayerState::toSuperlayer() const {
    double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
    double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
    Transform3D toAnchor = Transform3D::translation(-ax, -ay);
    if (transform.isIdentity()) return toAnchor.concat(Transform3D::translation(position.x, position.y));
    return toAnchor.concat(transform).concat(Transform3D::translation(position.x, position.y));
}

Transform3D LayerState::sublayerMatrix() const {
    if (sublayerTransform.isIdentity()) return {};
    double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
    double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
    // Moves back to the same anchor point rather than to position, so the result stays in this
    // layer's own points.
    return Transform3D::translation(-ax, -ay).concat(sublayerTransform).concat(Transform3D::translation(ax, ay));
}

// The flag lets a caller that already knows the answer skip the test; passing true for any other
// transform would drop it.
QTransform LayerState::toSuperlayerPlane(bool identityTransform) const {
    if (!identityTransform) return toSuperlayer().flattened();
    Point offset = planeOffset();
    return QTransform::fromTranslate(offset.x, offset.y);
}

// Must match the identity branch of toSuperlayer. With bounds origin (10, 0), size 100 by 50, a
// centred anchor and position (200, 100), the offset is (140, 75).
Point LayerState::planeOffset() const {
    return {position.x - (bounds.origin.x + anchorPoint.x * bounds.size.width),
            position.y - (bounds.origin.y + anchorPoint.y * bounds.size.height)};
}

QRectF LayerState::boundsRect() const {
    const Size& z = bounds.size;
    // Sizes that aren't negative need no standardizing, so they skip that step.
    if (z.width >= 0 && z.height >= 0) return {bounds.origin.x, bounds.origin.y, z.width, z.height};
    Rect r = bounds.standardized();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

int LayerState::ownPaintParts() const {
    return int(!backgroundColor.isClear()) + int(!contents.isNull()) + int(borderWidth > 0 && !borderColor.isClear()) +
           int(shadowOpacity > 0 && !shadowColor.isClear());
}

Rect LayerState::ownPaintExtent() const {
    // Written as a negated test so that a NaN opacity also counts as no shadow.
    if (!(shadowOpacity > 0)) return bounds;
    Rect shape = shadowPath ? shadowPath->boundingRect() : bounds;
    // The absolute value keeps a negative radius from shrinking the box. For bounds (0, 0, 100,
    // 50), radius 3 and offset (0, 3), blur is 7 and the extent becomes (-7, -4, 114, 64).
    double blur = std::fabs(shadowRadius) * 2 + 1;
    return bounds.united(shape.offsetBy(shadowOffset.width, shadowOffset.height).insetBy(-blur, -blur));
}

// Two states whose listed fields are equal get the same key, so a new property that changes the
// painting has to be mixed in here too.
std::uint64_t LayerState::looksKey() const {
    auto color = [](const LayerColor& c) { return std::array<double, 4>{c.red, c.green, c.blue, c.alpha}; };
    auto [br, bg, bb, ba] = color(backgroundColor);
    auto [or_, og, ob, oa] = color(borderColor);
    auto [sr, sg, sb, sa] = color(shadowColor);
    double parts[] = {static_cast<double>(contentsGravity), static_cast<double>(minificationFilter),
                      double(masksToBounds), br, bg, bb, ba, borderWidth, or_, og, ob, oa, cornerRadius,
                      static_cast<double>(maskedCorners), shadowOpacity, shadowRadius, shadowOffset.width,
                      shadowOffset.height, sr, sg, sb, sa, double(shadowPath.has_value())};
    // Whole 64-bit keys: as doubles they would lose their low bits.
    std::uint64_t ids[] = {contents.isNull() ? 0 : static_cast<std::uint64_t>(contents.cacheKey()),
                           shadowPath ? shadowPath->hash() : 0};
    std::uint64_t h = FNV1a::kOffsetBasis;
    for (double part : parts) h = mixKey(h, part);
    for (std::uint64_t id : ids) h = mixKey(h, id);
    return h;
}

std::uint64_t LayerState::ownPaintKey(std::uint64_t looksKey, const Rect& bounds) {
    std::uint64_t h = looksKey;
    for (double part : {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height}) h = mixKey(h, part);
    // Folds the high bits into the low ones, so that keys differing only high up also differ in
    // their low bits.
    return h ^ (h >> 33);
}

std::uint64_t LayerState::ownPaintKey() const { return ownPaintKey(looksKey(), bounds); }

// Tests only that the placing values, the scale and the opacity are finite; a hidden, empty or
// fully clear layer still passes.
bool LayerState::isDrawable() const {
    return bounds.isFinite() && position.isFinite() && anchorPoint.isFinite() && transform.isFinite() &&
           sublayerTransform.isFinite() && std::isfinite(contentsScale) && std::isfinite(opacity);
}

std::optional<LayerValue> LayerState::value(std::string_view key) const {
    if (key == "bounds") return bounds;
    if (key == "bounds.size") return bounds.size;
    if (key == "position") return position;
    if (key == "anchorPoint") return anchorPoint;
    if (key == "zPosition") return zPosition;
    if (key == "transform") return transform;
    if (key == "transform.scale") {
        auto d = DecomposedTransform::of(transform);
        // Reports the x axis alone, and 0 when the transform can't be decomposed.
        return d ? d->scale[0] : 0.0;
    }
    if (key == "transform.rotation.z") return rotationZ(transform);
    if (key == "sublayerTransform") return sublayerTransform;
    if (key == "opacity") return opacity;
    if (key == "hidden") return isHidden;
    if (key == "masksToBounds") return masksToBounds;
    if (key == "contents") return contents;
    if (key == "contentsScale") return contentsScale;
    if (key == "backgroundColor") return backgroundColor;
    if (key == "borderWidth") return borderWidth;
    if (key == "borderColor") return borderColor;
    if (key == "cornerRadius") return cornerRadius;
    if (key == "shadowOpacity") return shadowOpacity;
    if (key == "shadowRadius") return shadowRadius;
    if (key == "shadowOffset") return shadowOffset;
    if (key == "shadowColor") return shadowColor;
    // No path gives an empty value rather than nullopt, which is kept for unknown keys.
    if (key == "shadowPath") return shadowPath ? LayerValue(*shadowPath) : LayerValue();
    return std::nullopt;
}

bool LayerState::setValue(std::string_view key, const LayerValue& v) {
    if (key == "bounds") return assign(bounds, v);
    if (key == "bounds.size") return assign(bounds.size, v);
    if (key == "position") return assign(position, v);
    if (key == "anchorPoint") return assign(anchorPoint, v);
    if (key == "zPosition") return assign(zPosition, v);
    if (key == "transform") return assign(transform, v);
    if (key == "transform.scale" || key == "transform.rotation.z") {
        const double* x = std::get_if<double>(&v);
        if (!x) return false;
        auto t = key == "transform.scale" ? withScale(transform, *x) : withRotationZ(transform, *x);
        // A transform that can't be decomposed stays unchanged, yet the result is true, since the
        // key and the kind were right.
        if (t) transform = *t;
        return true;
    }
    if (key == "sublayerTransform") return assign(sublayerTransform, v);
    if (key == "opacity") return assign(opacity, v);
    if (key == "hidden") return assign(isHidden, v);
    if (key == "masksToBounds") return assign(masksToBounds, v);
    if (key == "contents") return assign(contents, v);
    if (key == "contentsScale") return assign(contentsScale, v);
    if (key == "backgroundColor") return assign(backgroundColor, v);
    if (key == "borderWidth") return assign(borderWidth, v);
    if (key == "borderColor") return assign(borderColor, v);
    if (key == "cornerRadius") return assign(cornerRadius, v);
    if (key == "shadowOpacity") return assign(shadowOpacity, v);
    if (key == "shadowRadius") return assign(shadowRadius, v);
    if (key == "shadowOffset") return assign(shadowOffset, v);
    if (key == "shadowColor") return assign(shadowColor, v);
    if (key == "shadowPath") {
        // An empty value clears the path.
        if (std::holds_alternative<std::monostate>(v)) {
            shadowPath.reset();
            return true;
        }
        // Assigned to a temporary first, so a value of the wrong kind leaves the present path in
        // place.
        LayerPath path;
        if (!assign(path, v)) return false;
        shadowPath = std::move(path);
        return true;
    }
    return false;
}

bool isAnimatableKey(std::string_view key) {
    // Wider than value and setValue: path, fillColor, strokeColor, lineWidth, foregroundColor,
    // startPoint and endPoint aren't handled there, while hidden, contents, contentsScale and
    // masksToBounds are handled there but not listed here. The array size must equal the number of
    // names, or the spare empty entries would match an empty key.
    static constexpr std::array<std::string_view, 26> keys{
        "bounds",         "bounds.size",     "position",        "anchorPoint",    "zPosition",
        "transform",      "transform.scale", "transform.rotation.z", "sublayerTransform", "opacity",
        "backgroundColor", "borderWidth",    "borderColor",     "cornerRadius",   "shadowOpacity",
        "shadowRadius",   "shadowOffset",    "shadowColor",     "shadowPath",     "path",
        "fillColor",      "strokeColor",     "lineWidth",       "foregroundColor", "startPoint",
        "endPoint"};
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace tesselwick
