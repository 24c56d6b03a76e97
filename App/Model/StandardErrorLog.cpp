/*
 * Writes each entry to standard error in one call under a lock, so lines from different threads
 * don't interleave.
 */
#include "Model/StandardErrorLog.h"

#include <cstdio>
#include <string>

namespace tesselwick {

void StandardErrorLog::write(std::string_view category, std::string_view line) {
    std::string entry = "[" + std::string(category) + "] " + std::string(line) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(entry.data(), 1, entry.size(), stderr);
}

}  // namespace tesselwick
