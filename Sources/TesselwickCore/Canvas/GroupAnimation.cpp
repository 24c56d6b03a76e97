/*
 * Maps group animations to their stored text and back; parsing compares with the very text that
 * writing yields, so only the switch spells the names.
 */
#include "Canvas/GroupAnimation.h"

namespace tesselwick {

std::string_view groupAnimationText(GroupAnimation animation) {
    switch (animation) {
        case GroupAnimation::fanOut: return "fanOut";
        case GroupAnimation::spinOut: return "spinOut";
        case GroupAnimation::grow: return "grow";
        case GroupAnimation::unwrap: return "unwrap";
        case GroupAnimation::deal: return "deal";
        case GroupAnimation::ripple: return "ripple";
    }
    // Reached only by a value outside the enum, which is written as fanOut.
    return "fanOut";
}

std::optional<GroupAnimation> parseGroupAnimation(std::string_view text) {
    for (GroupAnimation animation : kAllGroupAnimations) {
        if (groupAnimationText(animation) == text) return animation;
    }
    return std::nullopt;
}

}  // namespace tesselwick
