#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// What a board does with files newly found in its folders; stored as its case name.
enum class NewFileHandling { inbox, autoSort };

inline constexpr std::array<NewFileHandling, 2> kAllNewFileHandlings{NewFileHandling::inbox,
                                                                    NewFileHandling::autoSort};

std::string_view newFileHandlingText(NewFileHandling handling);
std::optional<NewFileHandling> parseNewFileHandling(std::string_view text);

}  // namespace tesselwick
