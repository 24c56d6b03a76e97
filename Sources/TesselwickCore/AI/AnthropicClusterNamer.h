#pragma once

#include <string_view>

namespace tesselwick {

// The cloud group namer. The settings need only the model it asks for when
// the user has chosen none.
struct AnthropicClusterNamer {
    static constexpr std::string_view defaultModel = "claude-haiku-4-5-20251001";
};

}  // namespace tesselwick
