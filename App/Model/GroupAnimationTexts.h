#pragma once

#include <string_view>

#include "Canvas/GroupAnimation.h"

namespace tesselwick {

// How the settings show each group animation: its title and what it does.
struct GroupAnimationTexts {
    std::string_view title;
    std::string_view description;
};

inline GroupAnimationTexts groupAnimationTexts(GroupAnimation animation) {
    switch (animation) {
    case GroupAnimation::fanOut:
        return {"Fan Out", "Cards fly out of the ball through a flat band and spread into place."};
    case GroupAnimation::spinOut:
        return {"Spin Out", "Cards peel off the turning ball and swirl out to their places."};
    case GroupAnimation::grow:
        return {"Grow", "The ball grows into the group, with its cards inside."};
    case GroupAnimation::unwrap:
        return {"Unwrap", "The ball unwraps like a globe, its cards turning flat as they spread."};
    case GroupAnimation::deal:
        return {"Deal", "The group appears and its cards are dealt into place, column by column."};
    case GroupAnimation::ripple:
        break;
    }
    return {"Ripple", "Cards appear in a wave that spreads out from the ball."};
}

// Follows the description under the picker, as one paragraph.
inline constexpr std::string_view kReducedMotionNote = " With animations turned off, groups fade instead.";

}  // namespace tesselwick
