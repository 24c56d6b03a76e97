#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "VarnelCore/Model/ConversionRequest.h"
#include "VarnelCore/Model/JobControl.h"
#include "VarnelCore/LocalProcess.h"

// The conversion library's one entry point: checks a request, runs its engine
// in a private work folder and copies the results out under names that never
// replace anything.
namespace varnel::ConversionEngine {

// Copies an open file's bytes into another; tests put a failing one in its place.
using CopyContents = std::function<void(int source, int target)>;
void copyContents(int source, int target);

// Runs one request on the calling thread and returns the exported copies in
// result order. Throws VarnelError, CancellationError, or the platform's
// error with its errno (EACCES and EPERM ask for another destination).
std::vector<std::filesystem::path> run(const ConversionRequest& request, JobControl& control,
                                       const LocalProcess::Progress& progress,
                                       const CopyContents& copy = copyContents);

// Copies a file or folder into `destination` under its own name, or the first
// free one of name-2 … name-10000; each name is created exclusively. A copy
// that fails is removed. ("export" is a C++ keyword.)
std::filesystem::path exportItem(const std::filesystem::path& item, const std::filesystem::path& destination,
                                 const CopyContents& copy = copyContents);

}  // namespace varnel::ConversionEngine
