#pragma once

#include <filesystem>
#include <string>

#include "VarnelCore/JobControl.h"

namespace varnel::DocumentEngine {

// Writes the text as a minimal Word document, one paragraph per line, packed
// by the zip program. An existing file at `output` is never replaced.
void word(const std::string& text, const std::filesystem::path& output, JobControl& control,
          const std::filesystem::path& zipProgram = "/usr/bin/zip");

}  // namespace varnel::DocumentEngine
