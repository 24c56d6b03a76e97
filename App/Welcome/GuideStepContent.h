#pragma once

#include "Onboarding/GuideStep.h"

namespace tesselwick {

// What the guide card shows for a step.
struct GuideStepContent {
    const char* symbol;
    const char* title;
    const char* detail;
    const char* action;

    static GuideStepContent of(GuideStep step);
    // The card after the last step: no action.
    static GuideStepContent finale();
};

}  // namespace tesselwick
