#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "VarnelCore/Model/FileTool.h"
#include "VarnelCore/Model/NormalizedCrop.h"

namespace varnel {

// Every setting of one conversion; the engines say how each field is read.
struct ConversionOptions {
    FileTool tool = FileTool::convert;
    std::string format = "png";  // lower-case extension without the dot
    double quality = 0.82;
    std::int64_t width = 0;   // 0 or less: not set
    std::int64_t height = 0;  // 0 or less: not set
    std::string aspect = "1:1";
    double cropX = 0.5;
    double cropY = 0.5;
    std::optional<NormalizedCrop> cropRect;  // when present, used instead of aspect and placement
    double start = 0;
    double end = 5;
    double speed = 2;
    std::int64_t channels = 1;
    std::string pages;  // empty: every page
    std::int64_t columns = 2;
    std::int64_t gap = 16;
    std::string splitPoints = "5, 10";
    std::optional<std::filesystem::path> coverImage;

    friend bool operator==(const ConversionOptions&, const ConversionOptions&) = default;
};

}  // namespace varnel
