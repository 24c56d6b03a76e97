#pragma once

#include <optional>
#include <string>
#include <string_view>

// How numbers are written into, and read for, ffmpeg's arguments.
namespace varnel::MediaArguments {

// Times, speeds, ratios and crop positions: the shortest digits that read back
// as the same double, never in exponent form, whole numbers keeping ".0".
std::string decimal(double value);
// Encoder qualities and crop sizes: truncated toward zero, after clamping.
std::string integer(double value);
// The whole text as a decimal number ("+" allowed, no blanks); nothing otherwise.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace varnel::MediaArguments
