#pragma once

#include <string>
#include <vector>

#include "Files/FileCategory.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One file as the similarity map sees it.
struct MapPoint {
    UUID id;                    // the file card's id
    std::vector<float> vector;  // similarity vector, not necessarily unit length
    std::vector<std::string> words;
    FileCategory category = FileCategory::other;

    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

}  // namespace tesselwick
