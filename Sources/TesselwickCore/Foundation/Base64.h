#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// Standard Base64 with padding, as stored JSON writes bytes.
std::string base64Encode(std::string_view bytes);
// Fails on characters outside the alphabet or a bad length; no line breaks accepted.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tesselwick
