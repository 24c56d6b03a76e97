#pragma once

namespace tesselwick {

// The closed-form damped oscillator from 0 to 1, starting at rest, by its
// response (the undamped period) and damping fraction.
struct SpringCurve {
    double response = 0.5;
    double dampingFraction = 0.85;

    double value(double elapsed) const;
    // Once the envelope is under 0.1 %.
    double duration() const;
};

}  // namespace tesselwick
