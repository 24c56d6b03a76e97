#pragma once

namespace tesselwick {

// The desktop's haptic feedback. Linux has no haptic device, so the app's
// does nothing; the moment it would play is still kept.
class Haptics {
public:
    virtual ~Haptics() = default;
    // The level-change pattern, performed now.
    virtual void levelChange() {}
};

}  // namespace tesselwick
