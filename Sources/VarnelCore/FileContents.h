#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

namespace varnel {

// The bytes of a file, at most `limit` of them; failures are the platform's
// errors. Opened without blocking, so a pipe without a writer reads as empty
// instead of stalling the job.
std::string readFileBytes(const std::filesystem::path& path,
                          std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace varnel
