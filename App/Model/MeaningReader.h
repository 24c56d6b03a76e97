#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Layout/FileRef.h"
#include "Map/MapOrganizer.h"

namespace tesselwick {

// Reads one batch of files for meaning with the run's organizer, off the main
// thread; none once `isCancelled` said so. The production reader is
// MapOrganizer::analyze; tests script batches with their own.
using MeaningReader = std::function<std::optional<MapOrganizer::Analysis>(
    const MapOrganizer& organizer, const std::vector<FileRef>& batch, const MapOrganizer::IsCancelled& isCancelled)>;

}  // namespace tesselwick
