#pragma once

#include <optional>
#include <string_view>

namespace tesselwick {

// The direction in which distributing spaces a selection. Its text is the case name.
enum class DistributeAxis { horizontal, vertical };

std::string_view distributeAxisText(DistributeAxis axis);
// Exact case only; none for any other text.
std::optional<DistributeAxis> parseDistributeAxis(std::string_view text);

}  // namespace tesselwick
