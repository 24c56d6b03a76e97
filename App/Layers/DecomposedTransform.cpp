/*
 * Takes a 4 × 4 transform apart into perspective, translation, scale, skew and a rotation
 * quaternion, so that two transforms can be blended part by part. of() splits a matrix or returns
 * nullopt when it can't, interpolate() mixes two results, and recomposed() multiplies the parts
 * back together. Points are row vectors, so translation sits in row 3 and perspective in column 3.
 * The order of the steps in of() and recomposed() must stay matched.
 */
#include <algorithm>
#include <cmath>

#include "Layers/Transform3D.h"

namespace tesselwick {

namespace {

using Matrix = std::array<std::array<double, 4>, 4>;
using Vec3 = std::array<double, 3>;

double determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

double minor(const Matrix& m, int row, int col) {
    double v[9];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != row && j != col) v[n++] = m[i][j];
    return determinant3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Cofactor inverse: the determinant is expanded along row 0, and each signed minor goes to the
// transposed place.
std::optional<Matrix> inverse(const Matrix& m) {
    double det = 0;
    for (int j = 0; j < 4; ++j) det += ((j % 2) ? -1 : 1) * m[0][j] * minor(m, 0, j);
    // The negated test also turns away a NaN determinant.
    if (!(std::fabs(det) > 1e-12)) return std::nullopt;
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[j][i] = (((i + j) % 2) ? -1 : 1) * minor(m, i, j) / det;
    return r;
}

double length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 combine(const Vec3& a, const Vec3& b, double sa, double sb) {
    return {a[0] * sa + b[0] * sb, a[1] * sa + b[1] * sb, a[2] * sa + b[2] * sb};
}
void normalize(Vec3& v, double len) {
    for (double& x : v) x /= len;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

}  // namespace

std::optional<DecomposedTransform> DecomposedTransform::of(const Transform3D& t) {
    Matrix m = t.m;
    if (!t.isFinite() || m[3][3] == 0) return std::nullopt;
    // Scales the matrix so that m[3][3] is 1: with 2 there and 10 in m[3][0], the x translation is
    // 5.
    for (auto& row : m)
        for (double& v : row) v /= t.m[3][3];

    // The transform without its perspective column. It has to be invertible, so a transform that
    // flattens an axis to zero can't be decomposed.
    Matrix plane = m;
    for (int i = 0; i < 3; ++i) plane[i][3] = 0;
    plane[3][3] = 1;
    auto planeInverse = inverse(plane);
    if (!planeInverse) return std::nullopt;

    DecomposedTransform d;
    if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0) {
        // perspective = rhs × (plane⁻¹)ᵀ
        std::array<double, 4> rhs{m[0][3], m[1][3], m[2][3], m[3][3]};
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += rhs[k] * (*planeInverse)[j][k];
            d.perspective[j] = sum;
        }
    }
    for (int i = 0; i < 3; ++i) d.translation[i] = m[3][i];

    // Gram-Schmidt on the three axis rows: each row loses its share of the earlier ones, which
    // becomes skew, and its remaining length becomes scale.
    std::array<Vec3, 3> row;
    for (int i = 0; i < 3; ++i) row[i] = {m[i][0], m[i][1], m[i][2]};
    d.scale[0] = length(row[0]);
    if (!(d.scale[0] > 0)) return std::nullopt;
    normalize(row[0], d.scale[0]);
    d.skew[0] = dot(row[0], row[1]);
    row[1] = combine(row[1], row[0], 1, -d.skew[0]);
    d.scale[1] = length(row[1]);
    if (!(d.scale[1] > 0)) return std::nullopt;
    normalize(row[1], d.scale[1]);
    // recomposed() scales after shearing, so the skew is stored relative to the scale. Rows (1, 0,
    // 0) and (2, 4, 0) give a dot product of 2 and a length of 4, hence skew 0.5; 4 × (0.5, 1, 0)
    // restores the second row.
    d.skew[0] /= d.scale[1];
    d.skew[1] = dot(row[0], row[2]);
    row[2] = combine(row[2], row[0], 1, -d.skew[1]);
    d.skew[2] = dot(row[1], row[2]);
    row[2] = combine(row[2], row[1], 1, -d.skew[2]);
    d.scale[2] = length(row[2]);
    if (!(d.scale[2] > 0)) return std::nullopt;
    normalize(row[2], d.scale[2]);
    d.skew[1] /= d.scale[2];
    d.skew[2] /= d.scale[2];

    // A negative triple product means a mirrored basis, which no quaternion can hold. Flipping all
    // three axes makes it a rotation: a mirror in x becomes scale (-1, -1, -1) with a half turn
    // about x.
    if (dot(row[0], cross(row[1], row[2])) < 0) {
        for (int i = 0; i < 3; ++i) {
            d.scale[i] = -d.scale[i];
            for (double& v : row[i]) v = -v;
        }
    }

    auto& q = d.quaternion;
    // The diagonal gives the sizes of the components, and max() stops rounding from putting a
    // negative number under the root. The signs follow from the off-diagonal pairs, with q[3] kept
    // at zero or above.
    q[0] = 0.5 * std::sqrt(std::max(1 + row[0][0] - row[1][1] - row[2][2], 0.0));
    q[1] = 0.5 * std::sqrt(std::max(1 - row[0][0] + row[1][1] - row[2][2], 0.0));
    q[2] = 0.5 * std::sqrt(std::max(1 - row[0][0] - row[1][1] + row[2][2], 0.0));
    q[3] = 0.5 * std::sqrt(std::max(1 + row[0][0] + row[1][1] + row[2][2], 0.0));
    if (row[2][1] > row[1][2]) q[0] = -q[0];
    if (row[0][2] > row[2][0]) q[1] = -q[1];
    if (row[1][0] > row[0][1]) q[2] = -q[2];
    return d;
}

Transform3D DecomposedTransform::recomposed() const {
    // Later factors are multiplied on the left and so act on a point first: scale, skew, rotation,
    // translation, then perspective.
    Matrix m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (int i = 0; i < 4; ++i) m[i][3] = perspective[i];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[3][i] += translation[j] * m[j][i];

    double x = quaternion[0], y = quaternion[1], z = quaternion[2], w = quaternion[3];
    // Row-vector form, the transpose of the column-vector rotation matrix.
    Matrix r{{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0},
              {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0},
              {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0},
              {0, 0, 0, 1}}};
    m = multiply(r, m);

    Matrix shear{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Skews return in the reverse order of their removal. Row 2 must take its share of row 1
    // before row 1 is itself sheared. The one shear matrix is reused, so each entry is cleared
    // after its turn.
    if (skew[2] != 0) {
        shear[2][1] = skew[2];
        m = multiply(shear, m);
        shear[2][1] = 0;
    }
    if (skew[1] != 0) {
        shear[2][0] = skew[1];
        m = multiply(shear, m);
        shear[2][0] = 0;
    }
    if (skew[0] != 0) {
        shear[1][0] = skew[0];
        m = multiply(shear, m);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] *= scale[i];
    Transform3D t;
    t.m = m;
    return t;
}

DecomposedTransform DecomposedTransform::interpolate(const DecomposedTransform& a, const DecomposedTransform& b,
                                                     double t) {
    DecomposedTransform r;
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    for (int i = 0; i < 3; ++i) {
        r.translation[i] = mix(a.translation[i], b.translation[i]);
        r.scale[i] = mix(a.scale[i], b.scale[i]);
        r.skew[i] = mix(a.skew[i], b.skew[i]);
    }
    for (int i = 0; i < 4; ++i) r.perspective[i] = mix(a.perspective[i], b.perspective[i]);

    auto qb = b.quaternion;
    double product = 0;
    for (int i = 0; i < 4; ++i) product += a.quaternion[i] * qb[i];
    if (product < 0) {  // the shorter way round
        // A quaternion and its negative are the same rotation, so the flip changes only the path
        // taken.
        for (double& v : qb) v = -v;
        product = -product;
    }
    // Rounding can push the product just above 1, where acos() gives NaN.
    product = std::min(product, 1.0);
    // Below an angle of about 0.001 the division by sin(theta) loses precision, so a straight mix
    // is used.
    if (product > 0.9999995) {
        for (int i = 0; i < 4; ++i) r.quaternion[i] = mix(a.quaternion[i], qb[i]);
    } else {
        double theta = std::acos(product);
        // Halfway between no turn and a quarter turn theta is π/4 and both weights are 0.541,
        // which gives a turn of 45°.
        double wa = std::sin((1 - t) * theta) / std::sin(theta);
        double wb = std::sin(t * theta) / std::sin(theta);
        for (int i = 0; i < 4; ++i) r.quaternion[i] = a.quaternion[i] * wa + qb[i] * wb;
    }
    double norm = std::sqrt(r.quaternion[0] * r.quaternion[0] + r.quaternion[1] * r.quaternion[1] +
                            r.quaternion[2] * r.quaternion[2] + r.quaternion[3] * r.quaternion[3]);
    // recomposed() expects a unit quaternion, and the straight mix comes out slightly short.
    if (norm > 0)
        for (double& v : r.quaternion) v /= norm;
    return r;
}

}  // namespace tesselwick
