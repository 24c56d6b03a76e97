#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tesselwick::WalkKey {

// A path as bytes that sort as content search walks: component by component,
// names in plain text order (ties by their bytes), a folder's entries right
// after the folder. The path can be read back from its key.
std::string of(std::string_view path);
std::string pathOf(std::string_view key);

// The keys of everything below `folder`: from the first (included) to the
// second (excluded); an empty second, for "/", has no end.
std::pair<std::string, std::string> below(std::string_view folder);

}  // namespace tesselwick::WalkKey
