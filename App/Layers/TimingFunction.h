#pragma once

#include <memory>

namespace tesselwick {

// A pacing curve: a cubic Bézier from (0, 0) to (1, 1) whose two control points
// are kept as 32-bit floats.
class TimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, defaultCurve };

    TimingFunction(float x1, float y1, float x2, float y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
    static std::shared_ptr<const TimingFunction> named(Name name);
    static std::shared_ptr<const TimingFunction> bezier(float x1, float y1, float x2, float y2);

    // The eased fraction at time fraction x (0…1), x solved to 1e-6.
    double evaluate(double x) const;

private:
    double solveForT(double x) const;
    float x1_, y1_, x2_, y2_;
};

using TimingFunctionRef = std::shared_ptr<const TimingFunction>;

}  // namespace tesselwick
