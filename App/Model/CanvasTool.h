#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// The canvas's current tool; its text is its case name. allCanvasTools keeps
// the declaration order, which the menus follow.
enum class CanvasTool { select, hand, lasso, region, note, text, connector };

inline constexpr std::array<CanvasTool, 7> allCanvasTools{
    CanvasTool::select, CanvasTool::hand, CanvasTool::lasso,     CanvasTool::region,
    CanvasTool::note,   CanvasTool::text, CanvasTool::connector,
};

std::string_view canvasToolText(CanvasTool tool);
// Exactly the seven case names; anything else, other letter cases included, gives nothing.
std::optional<CanvasTool> parseCanvasTool(std::string_view text);

}  // namespace tesselwick
