/*
 * Eases a time fraction along a cubic Bézier whose ends are fixed at (0, 0) and (1, 1). evaluate()
 * handles input outside the open range 0…1 itself, has solveForT() find the parameter whose x
 * equals the time, then reads y there. The named curves are built once and shared as immutable
 * objects.
 */
#include "Layers/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

namespace {

// One coordinate of the curve: the start value 0 drops its term, and the end value 1 leaves t³
// bare.
double curveAt(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double t, double p1, double p2) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

}  // namespace

std::shared_ptr<const TimingFunction> TimingFunction::named(Name name) {
    static const auto linear = bezier(0, 0, 1, 1);
    static const auto easeIn = bezier(0.42f, 0, 1, 1);
    static const auto easeOut = bezier(0, 0, 0.58f, 1);
    static const auto easeInEaseOut = bezier(0.42f, 0, 0.58f, 1);
    static const auto defaultCurve = bezier(0.25f, 0.1f, 0.25f, 1);
    switch (name) {
    case Name::linear: return linear;
    case Name::easeIn: return easeIn;
    case Name::easeOut: return easeOut;
    case Name::easeInEaseOut: return easeInEaseOut;
    case Name::defaultCurve: return defaultCurve;
    }
    return linear;
}

std::shared_ptr<const TimingFunction> TimingFunction::bezier(float x1, float y1, float x2, float y2) {
    return std::make_shared<const TimingFunction>(x1, y1, x2, y2);
}

double TimingFunction::solveForT(double x) const {
    // Newton first; bisection where the slope is too flat to trust.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = curveAt(t, x1_, x2_) - x;
        if (std::fabs(error) < 1e-7) return t;
        double slope = bezierSlope(t, x1_, x2_);
        // Dividing by a near-zero slope would throw t far off.
        if (std::fabs(slope) < 1e-6) break;
        t -= error / slope;
    }
    double low = 0, high = 1;
    // Newton may have left t outside 0…1, so bisection starts afresh; it relies on x rising with
    // t.
    t = x;
    for (int i = 0; i < 64 && high - low > 1e-9; ++i) {
        double value = curveAt(t, x1_, x2_);
        if (std::fabs(value - x) < 1e-7) break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return t;
}

double TimingFunction::evaluate(double x) const {
    // The negated test sends NaN to 0 as well.
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    return curveAt(solveForT(x), y1_, y2_);
}

}  // namespace tesselwick
