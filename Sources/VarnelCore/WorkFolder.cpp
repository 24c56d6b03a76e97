/*
 * Creates a uniquely named folder on construction, retrying only on a name clash, and deletes the
 * whole tree on destruction.
 */
#include "VarnelCore/WorkFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "VarnelCore/FileErrors.h"
#include "VarnelCore/UUIDText.h"

namespace varnel {
namespace {

constexpr int kAttempts = 100;

}  // namespace

WorkFolder::WorkFolder() {
    std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path candidate = temporary / ("Varnel-" + freshUUIDText());
        // Made exclusively and private: the shared temporary folder is open to other users.
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            path_ = candidate;
            return;
        }
        // Only a taken name leads to another UUID; any other errno ends the loop by throwing.
        if (errno != EEXIST) throwFileError(errno, candidate);
    }
    throwFileError(EEXIST, temporary);
}

WorkFolder::~WorkFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace varnel
