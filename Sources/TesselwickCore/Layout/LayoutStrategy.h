#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// The way a board is organised. Stored (and identified) by its case name.
enum class LayoutStrategy { type, dateModified, folder, project, similarity };

// Declaration order, the order of the menus.
inline constexpr std::array<LayoutStrategy, 5> kAllLayoutStrategies{
    LayoutStrategy::type, LayoutStrategy::dateModified, LayoutStrategy::folder, LayoutStrategy::project,
    LayoutStrategy::similarity};

// The stored text, which is also the strategy's id.
std::string_view text(LayoutStrategy strategy);
// Exactly one of the five stored texts; anything else gives none.
std::optional<LayoutStrategy> parseLayoutStrategy(std::string_view text);
// "Type", "Date Modified", "Folder", "Project", "AI Similarity".
std::string_view displayName(LayoutStrategy strategy);

JSONValue json(LayoutStrategy strategy);
// None unless the value is one of the stored texts.
std::optional<LayoutStrategy> layoutStrategyFromJSON(const JSONValue& value);

}  // namespace tesselwick
