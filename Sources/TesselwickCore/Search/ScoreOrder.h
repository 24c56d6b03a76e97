#pragma once

#include <cmath>

namespace tesselwick {

// Orders scores high to low with NaN after every number, so that sorting by a
// float score is a strict weak order whatever the inputs hold.
template <typename Score>
bool ranksHigher(Score a, Score b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a > b;
}

template <typename Score>
bool ranksEqual(Score a, Score b) {
    return !ranksHigher(a, b) && !ranksHigher(b, a);
}

}  // namespace tesselwick
