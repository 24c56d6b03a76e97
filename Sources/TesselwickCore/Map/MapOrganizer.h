#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/UUID.h"
#include "Layout/FileRef.h"
#include "Map/FeatureBuilder.h"
#include "Map/MapPoint.h"
#include "Map/SignalCache.h"
#include "Map/SimilarityMap.h"

namespace tesselwick {

// Reads every file's signals in parallel through a signal cache (the store's),
// builds each file's vectors and keywords, and clusters them for "Organize by
// Map". Made for one operation; throws CancellationError when cancelled.
struct MapOrganizer {
    struct Analysis {
        std::vector<MapPoint> points;  // one per file, in file order
        std::unordered_map<UUID, std::string> snippets;
        std::unordered_map<UUID, std::vector<float>> meaning;
    };

    struct Output {
        std::vector<SimilarityMap::Cluster> clusters;
        std::unordered_map<UUID, std::string> snippets;
    };

    // Both may be called from any thread, concurrently.
    using IsCancelled = std::function<bool()>;
    using Progress = std::function<void(double)>;

    static constexpr std::uint64_t seed = 42;

    FeatureBuilder builder;
    SignalCache* cache = nullptr;  // not owned; none: read everything, cache nothing
    unsigned threads = 0;          // 0: one per core

    MapOrganizer(FeatureBuilder builder, SignalCache* cache) : builder(std::move(builder)), cache(cache) {}

    Analysis analyze(const std::vector<FileRef>& files, const IsCancelled& isCancelled, const Progress& progress) const;
    std::vector<MapPoint> points(const std::vector<FileRef>& files, const IsCancelled& isCancelled,
                                 const Progress& progress) const;
    Output run(const std::vector<FileRef>& files, const IsCancelled& isCancelled, const Progress& progress) const;

private:
    FeatureBuilder::Input inputFor(const FileInfo& info) const;
};

}  // namespace tesselwick
