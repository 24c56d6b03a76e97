#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// The edge or centre line that aligning a selection lines up. Its text is the case name.
enum class Alignment { left, centerX, right, top, centerY, bottom };

// Every case, in declaration order.
inline constexpr std::array<Alignment, 6> kAllAlignments{Alignment::left,  Alignment::centerX, Alignment::right,
                                                        Alignment::top,   Alignment::centerY, Alignment::bottom};

std::string_view alignmentText(Alignment alignment);
// Exact case only; none for any other text.
std::optional<Alignment> parseAlignment(std::string_view text);

}  // namespace tesselwick
