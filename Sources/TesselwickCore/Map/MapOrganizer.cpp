/*
 * Turns a list of files into map points and clusters in two phases: workers gather each file's
 * signals in parallel, from the cache where possible, then one thread builds vectors, words and
 * meanings in file order. Each worker writes only its own slot, so among the shared locals just
 * the counter needs a lock. A full run then clusters the points with a fixed seed and fits both
 * phases onto one progress scale.
 */
#include "Map/MapOrganizer.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "Runtime/CancellationError.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

constexpr std::size_t kProgressStep = 25;
constexpr double kReadingShare = 0.85;

// A cached print is outside data: only 768 finite floats are a print.
bool isUsablePrint(const std::optional<std::vector<float>>& image) {
    if (!image) return true;
    if (image->size() != FeatureBuilder::imageDimension) return false;
    for (float value : *image)
        if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

FeatureBuilder::Input MapOrganizer::inputFor(const FileInfo& info) const {
    if (!cache) return builder.readSignals(info);
    // An entry without a print still counts as a hit. One with a malformed print falls through to
    // a fresh read, whose signals are offered to the cache again.
    if (std::optional<SignalCache::Signals> cached = cache->signals(info); cached && isUsablePrint(cached->image))
        return {info, std::move(cached->snippet), std::move(cached->image)};
    FeatureBuilder::Input input = builder.readSignals(info);
    cache->storeSignals({input.snippet, input.imagePrint}, info);
    return input;
}

MapOrganizer::Analysis MapOrganizer::analyze(const std::vector<FileRef>& files, const IsCancelled& isCancelled,
                                             const Progress& progress) const {
    const std::size_t n = files.size();
    std::vector<std::optional<FeatureBuilder::Input>> slots(n);
    std::mutex counterLock;
    std::size_t done = 0;
    concurrentPerform(
        n,
        [&](std::size_t i) {
            if (isCancelled()) return;
            slots[i] = inputFor(files[i].info);
            std::size_t count;
            {
                std::lock_guard lock(counterLock);
                count = ++done;
            }
            // With 60 files this reports at 25, 50 and 60. The call is made outside the lock, so
            // reports from different workers can arrive out of order.
            if (count % kProgressStep == 0 || count == n)
                progress(static_cast<double>(count) / static_cast<double>(std::max<std::size_t>(1, n)));
        },
        threads);
    // Workers that saw the cancel left their slots empty, so throwing here keeps a partial
    // analysis from being returned.
    if (isCancelled()) throw CancellationError();

    Analysis analysis;
    analysis.points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!slots[i]) continue;
        const FeatureBuilder::Input& input = *slots[i];
        const UUID& id = files[i].id;
        analysis.points.push_back({id, builder.vector(input), builder.words(input), input.info.category});
        if (input.snippet) analysis.snippets[id] = *input.snippet;
        if (std::optional<std::vector<float>> meaning = builder.textEmbedding(input))
            analysis.meaning[id] = std::move(*meaning);
    }
    return analysis;
}

std::vector<MapPoint> MapOrganizer::points(const std::vector<FileRef>& files, const IsCancelled& isCancelled,
                                           const Progress& progress) const {
    return analyze(files, isCancelled, progress).points;
}

MapOrganizer::Output MapOrganizer::run(const std::vector<FileRef>& files, const IsCancelled& isCancelled,
                                       const Progress& progress) const {
    // Reading fills 0 to 0.85, so a half-read list reports 0.425; clustering then takes the scale
    // from 0.9 to 1.0.
    Analysis analysis = analyze(files, isCancelled, [&](double fraction) { progress(kReadingShare * fraction); });
    progress(0.9);
    if (isCancelled()) throw CancellationError();
    Output output{SimilarityMap::clusters(analysis.points, seed, threads), std::move(analysis.snippets)};
    progress(1.0);
    return output;
}

}  // namespace tesselwick
