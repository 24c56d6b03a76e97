#pragma once

#include "Onboarding/GuideStep.h"

namespace tesselwick {

// The welcome guide, as the controllers report finished steps to it. Main thread only.
class GuidePort {
public:
    virtual ~GuidePort() = default;

    // Marks the step done; nothing when it already is.
    virtual void record(GuideStep step) = 0;
};

}  // namespace tesselwick
