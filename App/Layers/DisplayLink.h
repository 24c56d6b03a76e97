#pragma once

#include <QPointer>
#include <functional>

namespace tesselwick {

class LayerView;

// A per-frame callback of a LayerView, while not paused. The view keeps it only
// weakly: releasing the last owner stops it.
class DisplayLink {
public:
    using Callback = std::function<void(DisplayLink&)>;
    DisplayLink(LayerView* view, Callback callback);

    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // Media time of the frame being prepared, and of the one after it.
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return targetTimestamp_; }
    // Stops for good.
    void invalidate();

    // Called by the view once per frame.
    void fire(double timestamp, double targetTimestamp);

private:
    QPointer<LayerView> view_;
    Callback callback_;
    bool paused_ = false;
    double timestamp_ = 0;
    double targetTimestamp_ = 0;
};

}  // namespace tesselwick
