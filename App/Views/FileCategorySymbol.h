#pragma once

#include <string_view>

#include "Files/FileCategory.h"

namespace tesselwick {

// The symbol name of a file kind in the sidebar's Types section.
std::string_view sidebarSymbol(FileCategory category);

}  // namespace tesselwick
