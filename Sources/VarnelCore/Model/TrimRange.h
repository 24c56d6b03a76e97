#pragma once

namespace varnel {

// A start and an end within a duration, in seconds, kept consistent as either
// end is dragged: 0 ≤ start, end ≤ duration, end − start ≥ minimumLength.
class TrimRange {
public:
    // Builds a range from any three numbers by clamping.
    TrimRange(double duration, double start, double end);

    double duration() const { return duration_; }
    double start() const { return start_; }
    double end() const { return end_; }
    double minimumLength() const;

    // A non-finite target changes nothing.
    void moveStart(double to);
    void moveEnd(double to);

    friend bool operator==(const TrimRange&, const TrimRange&) = default;

private:
    double duration_;
    double start_;
    double end_;
};

}  // namespace varnel
