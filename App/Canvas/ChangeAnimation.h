#pragma once

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// Whether the next change of the board animates, for how long, and the cards
// under the pointer, which are bound at once even when their change animates.
class ChangeAnimation {
public:
    // Asks for the next change to animate over `duration`; the duration is
    // kept even when the motion is not wanted.
    void request(double duration, bool motion) {
        if (motion) requested_ = true;
        duration_ = duration;
    }
    void cancel() { requested_ = false; }
    // Whether the change at hand animates; the request is used up.
    bool take() {
        const bool requested = requested_;
        requested_ = false;
        return requested;
    }
    bool isRequested() const { return requested_; }
    double duration() const { return duration_; }

    void setCarried(const IDSet& ids) { carried_ = ids; }
    bool carries(const UUID& id) const { return carried_.count(id) > 0; }
    const IDSet& carried() const { return carried_; }

private:
    bool requested_ = false;
    double duration_ = 0.6;
    IDSet carried_;
};

}  // namespace tesselwick
