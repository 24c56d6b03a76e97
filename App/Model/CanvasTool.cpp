/*
 * Turns canvas tools into their text names and back; parsing compares against canvasToolText, so
 * the names are kept in one place.
 */
#include "Model/CanvasTool.h"

namespace tesselwick {

std::string_view canvasToolText(CanvasTool tool) {
    switch (tool) {
        case CanvasTool::select: return "select";
        case CanvasTool::hand: return "hand";
        case CanvasTool::lasso: return "lasso";
        case CanvasTool::region: return "region";
        case CanvasTool::note: return "note";
        case CanvasTool::text: return "text";
        case CanvasTool::connector: return "connector";
    }
    // Reached only by a value outside the enum, since the switch covers all seven cases.
    return "select";
}

std::optional<CanvasTool> parseCanvasTool(std::string_view text) {
    for (CanvasTool tool : allCanvasTools) {
        if (canvasToolText(tool) == text) return tool;
    }
    return std::nullopt;
}

}  // namespace tesselwick
