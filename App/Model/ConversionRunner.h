#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "VarnelCore/Model/ConversionRequest.h"
#include "VarnelCore/Model/JobControl.h"

namespace tesselwick {

// Runs one conversion request on the calling thread and returns the files it
// wrote; the fraction callback may be called from any thread. Throws what the
// conversion library throws. Tests script results, cancellations and errors.
using ConversionRunner = std::function<std::vector<std::filesystem::path>(
    const varnel::ConversionRequest& request, varnel::JobControl& control,
    const std::function<void(double)>& progress)>;

// The conversion library's engine.
ConversionRunner conversionEngine();

}  // namespace tesselwick
