#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tesselwick::testing {

// The build hands test programs paths relative to the program's own folder, so a
// compile line is the same in every checkout and ccache hits across fresh clones.
inline std::string besideThisProgram(std::string_view relative) {
    static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (folder / relative).lexically_normal().string();
}

}  // namespace tesselwick::testing
