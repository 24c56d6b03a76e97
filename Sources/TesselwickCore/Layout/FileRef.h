#pragma once

#include "Files/FileInfo.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// A file card as grouping, search, organising and the sorting rules see it.
struct FileRef {
    UUID id;  // the card's id
    FileInfo info;

    friend bool operator==(const FileRef&, const FileRef&) = default;
};

}  // namespace tesselwick
