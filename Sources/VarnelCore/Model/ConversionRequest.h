#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "VarnelCore/Model/ConversionOptions.h"

namespace varnel {

// One run of the dispatcher: no destination means the folder of the first input.
struct ConversionRequest {
    std::vector<std::filesystem::path> inputs;
    std::optional<std::filesystem::path> destination;
    ConversionOptions options;

    friend bool operator==(const ConversionRequest&, const ConversionRequest&) = default;
};

}  // namespace varnel
