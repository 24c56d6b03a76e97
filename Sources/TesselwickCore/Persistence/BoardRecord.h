#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AI/AISortingSettings.h"
#include "Canvas/Camera.h"
#include "Files/SourceFolder.h"
#include "Foundation/Date.h"
#include "Foundation/JSONValue.h"
#include "Foundation/UUID.h"
#include "Persistence/NewFileHandling.h"

namespace tesselwick {

// One board's stored description, kept as JSON in the boards table.
struct BoardRecord {
    UUID id;
    std::string name;
    Date created;
    std::int64_t sortIndex = 0;  // the board's place in the list
    Camera camera;
    std::vector<SourceFolder> sources;
    NewFileHandling newFiles = NewFileHandling::inbox;
    AISortingSettings aiSorting;

    JSONValue json() const;
    // Throws JSONEncodeError for a non-finite number.
    std::string encodedJSON() const;
    // Throws JSONDecodeError when a required key is missing or any present
    // value cannot be read. A camera whose zoom is not a finite positive number
    // reads as the default camera, since every conversion through it would fail.
    static BoardRecord fromJSON(const JSONValue& value);

    friend bool operator==(const BoardRecord&, const BoardRecord&) = default;
};

}  // namespace tesselwick
