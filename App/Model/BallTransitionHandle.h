#pragma once

#include <functional>

namespace tesselwick {

// A group's open or close animation on the canvas, as a pinch drives it.
// Progress runs from 0 (ball) to 1 (open). Main thread only.
class BallTransitionHandle {
public:
    virtual ~BallTransitionHandle() = default;

    // Holds the animation at `progress`.
    virtual void scrub(double progress) = 0;
    // Runs on from the current progress to open or to the ball, then calls
    // onRest once.
    virtual void play(bool toOpen) = 0;

    // Read when the canvas finishes the transition: a level-change haptic.
    bool haptic = false;
    // Called once when play comes to rest; the flag is the platform's and unused.
    std::function<void(bool)> onRest;
};

}  // namespace tesselwick
