#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tesselwick {

// Turns a text into a vector of `dimension()` floats.
class TextEmbedder {
public:
    virtual ~TextEmbedder() = default;
    virtual int dimension() const = 0;
    virtual std::optional<std::vector<float>> embed(std::string_view text) const = 0;
};

}  // namespace tesselwick
