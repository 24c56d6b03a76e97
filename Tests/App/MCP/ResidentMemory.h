#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace tesselwick::testing {

inline constexpr std::size_t kMB = 1000 * 1000;

// This process's resident size, read from /proc.
inline std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

}  // namespace tesselwick::testing
