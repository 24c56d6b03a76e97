#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tesselwick {

// Hashes any text alike, so a table keyed by std::string is searched with a
// string_view, without a string of its own (with std::equal_to<>).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace tesselwick
