/*
 * Turns guide steps into names and back; parsing searches the names the switch yields, so a step
 * missing from kAllGuideSteps could be written but not read.
 */
#include "Onboarding/GuideStep.h"

namespace tesselwick {

std::string_view guideStepText(GuideStep step) {
    switch (step) {
    case GuideStep::addFolder: return "addFolder";
    case GuideStep::arrange: return "arrange";
    case GuideStep::convert: return "convert";
    case GuideStep::shelf: return "shelf";
    case GuideStep::search: return "search";
    }
    // Reached only by a value outside the enum's cases.
    return "addFolder";
}

std::optional<GuideStep> parseGuideStep(std::string_view text) {
    for (GuideStep step : kAllGuideSteps)
        if (guideStepText(step) == text) return step;
    return std::nullopt;
}

}  // namespace tesselwick
