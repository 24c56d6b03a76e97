/*
 * Converts alignments to and from text with the switch as the only table: parsing compares against
 * each alignment's text in turn, so a new case needs an entry both there and in kAllAlignments.
 */
#include "Canvas/Alignment.h"

namespace tesselwick {

std::string_view alignmentText(Alignment alignment) {
    switch (alignment) {
    case Alignment::left: return "left";
    case Alignment::centerX: return "centerX";
    case Alignment::right: return "right";
    case Alignment::top: return "top";
    case Alignment::centerY: return "centerY";
    case Alignment::bottom: return "bottom";
    }
    // Reached only for a value outside the enum.
    return "left";
}

std::optional<Alignment> parseAlignment(std::string_view text) {
    for (Alignment alignment : kAllAlignments)
        if (alignmentText(alignment) == text) return alignment;
    return std::nullopt;
}

}  // namespace tesselwick
