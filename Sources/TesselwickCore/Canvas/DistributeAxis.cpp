/*
 * Converts an axis to its text and back; the two functions must use the same spellings for a value
 * to survive the round trip.
 */
#include "Canvas/DistributeAxis.h"

namespace tesselwick {

std::string_view distributeAxisText(DistributeAxis axis) {
    return axis == DistributeAxis::horizontal ? "horizontal" : "vertical";
}

std::optional<DistributeAxis> parseDistributeAxis(std::string_view text) {
    if (text == "horizontal") return DistributeAxis::horizontal;
    if (text == "vertical") return DistributeAxis::vertical;
    return std::nullopt;
}

}  // namespace tesselwick
