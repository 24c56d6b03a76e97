#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// How a group opens from and closes into its ball; stored as its case name.
enum class GroupAnimation { fanOut, spinOut, grow, unwrap, deal, ripple };

inline constexpr std::array<GroupAnimation, 6> kAllGroupAnimations{
    GroupAnimation::fanOut, GroupAnimation::spinOut, GroupAnimation::grow,
    GroupAnimation::unwrap, GroupAnimation::deal,    GroupAnimation::ripple,
};

std::string_view groupAnimationText(GroupAnimation animation);
// Exactly the six case names; anything else gives nothing.
std::optional<GroupAnimation> parseGroupAnimation(std::string_view text);

}  // namespace tesselwick
