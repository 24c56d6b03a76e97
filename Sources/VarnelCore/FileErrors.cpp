/*
 * Throws an errno value as a filesystem_error that carries the path and the system's message.
 */
#include "VarnelCore/FileErrors.h"

#include <cstring>
#include <system_error>

namespace varnel {

void throwFileError(int error, const std::filesystem::path& path) {
    throw std::filesystem::filesystem_error(std::strerror(error), path, std::error_code(error, std::generic_category()));
}

}  // namespace varnel
