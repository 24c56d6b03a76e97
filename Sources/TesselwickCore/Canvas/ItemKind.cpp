#include "Canvas/ItemKind.h"

#include <array>
#include <utility>

namespace tesselwick {

namespace {

constexpr std::array<std::pair<ItemKind, std::string_view>, 5> kTexts{{
    {ItemKind::file, "file"},
    {ItemKind::region, "region"},
    {ItemKind::note, "note"},
    {ItemKind::label, "label"},
    {ItemKind::connector, "connector"},
}};

}  // namespace

std::string_view itemKindText(ItemKind kind) {
    for (const auto& [value, text] : kTexts)
        if (value == kind) return text;
    return "file";
}

std::optional<ItemKind> parseItemKind(std::string_view text) {
    for (const auto& [value, name] : kTexts)
        if (name == text) return value;
    return std::nullopt;
}

}  // namespace tesselwick
