#pragma once

#include <archive.h>

#include "VarnelCore/Model/VarnelError.h"

namespace varnel {

// libarchive's own text for a failed call, or a fixed sentence when it has none.
[[noreturn]] inline void throwArchiveLibraryError(archive* handle) {
    const char* message = archive_error_string(handle);
    throw VarnelError(message && *message ? message : texts::kArchiveNotProcessed);
}

}  // namespace varnel
