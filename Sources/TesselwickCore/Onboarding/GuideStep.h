#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// The first-run guide's steps, in the order the guide offers them.
enum class GuideStep { addFolder, arrange, convert, shelf, search };

inline constexpr std::array<GuideStep, 5> kAllGuideSteps{GuideStep::addFolder, GuideStep::arrange, GuideStep::convert,
                                                         GuideStep::shelf, GuideStep::search};

// The case name, as it is stored.
std::string_view guideStepText(GuideStep step);
// Exactly one of the five case names (case-sensitive); anything else is none.
std::optional<GuideStep> parseGuideStep(std::string_view text);

}  // namespace tesselwick
