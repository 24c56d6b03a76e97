#include "Canvas/ItemKind.h"

namespace tesselwick {

namespace {

// The stored text; empty for a value that is no kind, which ends the kinds.
constexpr std::string_view storedText(ItemKind kind) {
    switch (kind) {
        case ItemKind::file: return "file";
        case ItemKind::region: return "region";
        case ItemKind::note: return "note";
        case ItemKind::label: return "label";
        case ItemKind::connector: return "connector";
    }
    return {};
}

}  // namespace

std::string_view itemKindText(ItemKind kind) {
    const std::string_view text = storedText(kind);
    return text.empty() ? "file" : text;
}

std::optional<ItemKind> parseItemKind(std::string_view text) {
    for (int index = 0; !storedText(static_cast<ItemKind>(index)).empty(); ++index) {
        if (storedText(static_cast<ItemKind>(index)) == text) return static_cast<ItemKind>(index);
    }
    return std::nullopt;
}

}  // namespace tesselwick
