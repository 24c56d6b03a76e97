#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

// Path pieces as the file browser names them; trailing slashes are ignored.
// "/a/b/c.txt" → "c.txt"; "/" → "/".
std::string lastPathComponent(std::string_view path);
// The folder that holds the item: "/a/b/c.txt" → "/a/b"; "/c.txt" → "/"; "c" → "".
std::string containingFolder(std::string_view path);

}  // namespace tesselwick
