#pragma once

#include <filesystem>

#include "VarnelCore/ArchiveLimits.h"
#include "VarnelCore/Model/JobControl.h"

// Unpacking and packing archives on libarchive. Only folders and regular files
// go either way, under safe relative paths.
namespace varnel::ArchiveEngine {

// Unpacks any format and filter libarchive reads (a lone compressed file too)
// into `destination`, which is made first.
void extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
             JobControl& control, const ArchiveLimits& limits = {});

// Packs the folder's contents by the output's extension: "zip", "tgz", "gz"
// (one regular file only), anything else a restricted pax tar.
void write(const std::filesystem::path& folder, const std::filesystem::path& output, JobControl& control,
           const ArchiveLimits& limits = {});

}  // namespace varnel::ArchiveEngine
