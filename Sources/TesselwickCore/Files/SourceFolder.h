#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// A folder whose files a board shows.
struct SourceFolder {
    UUID id;
    std::string path;
    // Security-scoped bookmark bytes, kept as they were stored.
    std::optional<std::string> bookmark;
    bool includeSubfolders = true;

    // The folder's own name: the last component of `path`.
    std::string name() const;
    // Whether `path` lies below the folder (only its direct entries unless
    // includeSubfolders). The folder's own path is not contained.
    bool contains(std::string_view path) const;

    JSONValue json() const;
    // Throws JSONDecodeError when "id", "path" or "includeSubfolders" is missing or bad.
    static SourceFolder fromJSON(const JSONValue& value);

    friend bool operator==(const SourceFolder&, const SourceFolder&) = default;
};

}  // namespace tesselwick
