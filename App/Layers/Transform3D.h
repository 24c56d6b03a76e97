#pragma once

#include <QTransform>
#include <array>
#include <optional>

namespace tesselwick {

// A 4×4 transform acting on row vectors: p' = p × M, translation in the fourth row,
// perspective in the fourth column (m34 = m[2][3]).
struct Transform3D {
    std::array<std::array<double, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz = 0);
    static Transform3D scale(double sx, double sy, double sz = 1);
    // Rotation by `angle` radians about the axis (x, y, z).
    static Transform3D rotation(double angle, double x, double y, double z);
    static Transform3D fromAffine(const QTransform& t);

    // This transform followed by `next`.
    Transform3D concat(const Transform3D& next) const;
    Transform3D translated(double tx, double ty, double tz = 0) const { return translation(tx, ty, tz).concat(*this); }
    Transform3D scaled(double sx, double sy, double sz = 1) const { return scale(sx, sy, sz).concat(*this); }
    Transform3D rotated(double angle, double x, double y, double z) const { return rotation(angle, x, y, z).concat(*this); }

    double m34() const { return m[2][3]; }
    void setM34(double value) { m[2][3] = value; }
    bool isIdentity() const { return *this == Transform3D{}; }
    bool isFinite() const;
    // The map of the plane z = 0 into the plane z = 0 of the target, z dropped.
    QTransform flattened() const;

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

// A transform split into parts that interpolate well.
struct DecomposedTransform {
    std::array<double, 3> translation{};
    std::array<double, 3> scale{1, 1, 1};
    std::array<double, 3> skew{};  // xy, xz, yz
    std::array<double, 4> perspective{0, 0, 0, 1};
    std::array<double, 4> quaternion{0, 0, 0, 1};  // x, y, z, w

    // Absent for a transform with no inverse.
    static std::optional<DecomposedTransform> of(const Transform3D& t);
    Transform3D recomposed() const;
    // Parts blended linearly, rotation by spherical interpolation.
    static DecomposedTransform interpolate(const DecomposedTransform& a, const DecomposedTransform& b, double t);
};

// a → b at fraction t; a singular end gives the nearer end's value.
Transform3D interpolateTransform(const Transform3D& a, const Transform3D& b, double t);

}  // namespace tesselwick
