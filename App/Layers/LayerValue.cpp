/*
 * Blends two layer values by visiting both variants at once, so that overload resolution on the
 * pair of held types picks the rule. Two values of the same number, geometry, colour, path or
 * array kind are mixed; every other pair falls to the template, which takes one end whole.
 */
#include "Layers/LayerValue.h"

namespace tesselwick {

namespace {

// Not clamped, so an overshooting t passes the end: mix(10, 20, 1.2) is 22.
double mix(double a, double b, double t) { return a + (b - a) * t; }

struct Blend {
    double t;
    LayerValue operator()(double a, double b) const { return mix(a, b, t); }
    LayerValue operator()(Point a, Point b) const { return Point{mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
    LayerValue operator()(Size a, Size b) const { return Size{mix(a.width, b.width, t), mix(a.height, b.height, t)}; }
    LayerValue operator()(const Rect& a, const Rect& b) const {
        return Rect{mix(a.origin.x, b.origin.x, t), mix(a.origin.y, b.origin.y, t), mix(a.size.width, b.size.width, t),
                    mix(a.size.height, b.size.height, t)};
    }
    LayerValue operator()(const Transform3D& a, const Transform3D& b) const { return interpolateTransform(a, b, t); }
    LayerValue operator()(const LayerColor& a, const LayerColor& b) const { return LayerColor::lerp(a, b, t); }
    LayerValue operator()(const LayerPath& a, const LayerPath& b) const { return LayerPath::interpolate(a, b, t); }
    LayerValue operator()(const std::vector<LayerColor>& a, const std::vector<LayerColor>& b) const {
        // Arrays of different lengths have no element-to-element match, so one is taken whole.
        if (a.size() != b.size()) return nearer(a, b);
        std::vector<LayerColor> r(a.size());
        for (size_t i = 0; i < a.size(); ++i) r[i] = LayerColor::lerp(a[i], b[i], t);
        return r;
    }
    LayerValue operator()(const std::vector<double>& a, const std::vector<double>& b) const {
        if (a.size() != b.size()) return nearer(a, b);
        std::vector<double> r(a.size());
        for (size_t i = 0; i < a.size(); ++i) r[i] = mix(a[i], b[i], t);
        return r;
    }
    // An exact match for bool, which therefore steps instead of converting to double and blending
    // to a half.
    template <typename A, typename B>
    LayerValue operator()(const A& a, const B& b) const {
        return nearer(a, b);
    }
    template <typename A, typename B>
    LayerValue nearer(const A& a, const B& b) const {
        // At exactly 0.5 the end value is taken already; t below 0 stays at a and t above 1 at b.
        if (t < 0.5) return a;
        return b;
    }
};

}  // namespace

LayerValue interpolateValues(const LayerValue& a, const LayerValue& b, double t) {
    return std::visit(Blend{t}, a, b);
}

}  // namespace tesselwick
