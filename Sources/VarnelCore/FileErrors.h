#pragma once

#include <filesystem>

namespace varnel {

// A failed system call on a file, as the platform's error with its errno kept,
// so callers can tell EACCES and EPERM apart.
[[noreturn]] void throwFileError(int error, const std::filesystem::path& path);

}  // namespace varnel
