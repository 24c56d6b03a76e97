/*
 * Builds 4×4 transforms for row vectors, chains them, flattens them to Qt's 3×3 form and blends
 * between two. The builders start from the identity and overwrite just the entries they need.
 * interpolateTransform() splits both ends into parts, blends those and recomposes them, and falls
 * back to one of the ends when that fails.
 */
#include "Layers/Transform3D.h"

#include <cmath>

namespace tesselwick {

Transform3D Transform3D::translation(double tx, double ty, double tz) {
    Transform3D t;
    t.m[3][0] = tx;
    t.m[3][1] = ty;
    t.m[3][2] = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz) {
    Transform3D t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    return t;
}

Transform3D Transform3D::rotation(double angle, double x, double y, double z) {
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero or NaN axis gives the identity instead of a division by zero.
    if (!(length > 0)) return {};
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Transform3D t;
    // A quarter turn about z has c = 0, s = 1, k = 1, so this row becomes (0, 1, 0, 0): x turns
    // towards y.
    t.m[0] = {x * x * k + c, x * y * k + z * s, x * z * k - y * s, 0};
    t.m[1] = {x * y * k - z * s, y * y * k + c, y * z * k + x * s, 0};
    t.m[2] = {x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0};
    return t;
}

Transform3D Transform3D::fromAffine(const QTransform& q) {
    Transform3D t;
    t.m[0][0] = q.m11();
    t.m[0][1] = q.m12();
    t.m[1][0] = q.m21();
    t.m[1][1] = q.m22();
    t.m[3][0] = q.dx();
    t.m[3][1] = q.dy();
    return t;
}

Transform3D Transform3D::concat(const Transform3D& next) const {
    Transform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            // Points are rows, so the transform applied first stands on the left.
            for (int k = 0; k < 4; ++k) sum += m[i][k] * next.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

bool Transform3D::isFinite() const {
    // v × 0 is NaN exactly for infinities and NaN; one sum checks all sixteen.
    double sum = 0;
    for (const auto& row : m)
        for (double v : row) sum += v * 0;
    return sum == 0;
}

QTransform Transform3D::flattened() const {
    // Row and column 2 belong to z and drop out; column 3 stays, which keeps perspective.
    return QTransform(m[0][0], m[0][1], m[0][3], m[1][0], m[1][1], m[1][3], m[3][0], m[3][1], m[3][3]);
}

Transform3D interpolateTransform(const Transform3D& a, const Transform3D& b, double t) {
    auto da = DecomposedTransform::of(a);
    auto db = DecomposedTransform::of(b);
    // Without parts to blend the result jumps at the middle: t = 0.49 gives a, 0.5 gives b.
    if (!da || !db) return t < 0.5 ? a : b;
    Transform3D r = DecomposedTransform::interpolate(*da, *db, t).recomposed();
    if (!r.isFinite()) return t < 0.5 ? a : b;
    return r;
}

}  // namespace tesselwick
