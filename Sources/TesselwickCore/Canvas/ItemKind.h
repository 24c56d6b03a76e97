#pragma once

#include <optional>
#include <string_view>

namespace tesselwick {

// What a board item is. Stored as its case name.
enum class ItemKind { file, region, note, label, connector };

std::string_view itemKindText(ItemKind kind);
std::optional<ItemKind> parseItemKind(std::string_view text);

}  // namespace tesselwick
