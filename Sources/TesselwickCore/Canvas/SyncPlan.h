#pragma once

#include <vector>

#include "Files/FileInfo.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// How a folder's cards differ from its latest scan.
struct SyncPlan {
    // A card whose file now lives at another path, with the file as found.
    struct Move {
        UUID id;
        FileInfo info;

        friend bool operator==(const Move&, const Move&) = default;
    };

    std::vector<FileInfo> added;  // files that get new cards, in scan order
    std::vector<UUID> removed;    // cards whose files are gone
    std::vector<Move> moved;      // in scan order

    bool isEmpty() const { return added.empty() && removed.empty() && moved.empty(); }

    friend bool operator==(const SyncPlan&, const SyncPlan&) = default;
};

}  // namespace tesselwick
