#include "VarnelCore/MediaArguments.h"

#include <array>
#include <charconv>
#include <cmath>

#include "Foundation/Numeric.h"

namespace varnel::MediaArguments {

std::string decimal(double value) {
    value += 0.0;  // -0 is written as 0
    // The largest doubles take 309 digits in fixed notation.
    std::array<char, 400> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), result.ptr);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string integer(double value) { return std::to_string(tesselwick::clampToInt64(value)); }

std::optional<double> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Swift reads such texts as infinity or zero; the callers refuse both.
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace varnel::MediaArguments
