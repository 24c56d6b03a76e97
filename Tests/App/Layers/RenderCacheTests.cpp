#include <gtest/gtest.h>

#include <QImage>

#include "Layers/RenderCache.h"

namespace tesselwick::testing {
namespace {

// A zoom asks for a new size on every frame, each once. Those copies must not
// push out the copy a still view draws every frame, nor be kept themselves.
TEST(RenderCacheTests, SizesAskedOnceDoNotPushOutACopyInUse) {
    RenderCache cache;
    // Every size asked for is above half the source's, so no reduced level is kept beside it.
    QImage source(50, 50, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkCyan);
    const QSize shown(30, 30);
    cache.setLimit(4 * 30 * 30 * 4);  // room for four copies of the shown size

    cache.scaled(source, shown);
    const qint64 kept = cache.scaled(source, shown).cacheKey();
    EXPECT_EQ(cache.scaled(source, shown).cacheKey(), kept) << "asked again, the copy is kept";

    const std::uint64_t generation = cache.generation();
    for (int side = 31; side < 45; ++side) cache.scaled(source, QSize(side, side));
    EXPECT_EQ(cache.scaled(source, shown).cacheKey(), kept);
    EXPECT_EQ(cache.generation(), generation) << "nothing left the cache";
}

}  // namespace
}  // namespace tesselwick::testing
