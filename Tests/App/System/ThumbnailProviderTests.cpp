/*
 * Tests how ThumbnailProvider answers image, icon and pixel size requests from its caches or
 * passes them on. Thumbnails go to the fake source and wait until a test answers them by index;
 * size reads go to manual workers and come back through the manual loop. Completions write to a
 * shared log, so a test can check who was answered, in what order and with which image. Images are
 * compared by pointer, which shows whether the very same one was passed along.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "App/System/SystemFakes.h"
#include "Core/Files/FixtureTree.h"
#include "Platform/Media/MediaFixtures.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "System/ThumbnailProvider.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Key = ThumbnailProvider::Key;
using ThumbSize = ThumbnailProvider::Size;

class ThumbnailProviderTest : public ::testing::Test {
protected:
    ThumbnailProviderTest() {
        source = std::make_shared<FakeThumbnailSource>();
        icons = std::make_shared<FakeIcons>();
        provider = ThumbnailProvider::make(loop, workers, source, icons);
    }

    // A completion that appends what it got to `log` under `name`.
    ThumbnailProvider::Completion recorder(const std::string& name) {
        // Captures the fixture, so the completion may only run while the test object is alive.
        return [this, name](PixelImagePointer image) { log.push_back({name, image}); };
    }
    static Key key(const std::string& path, ThumbSize size = ThumbSize::small,
                   std::optional<Date> modified = std::nullopt) {
        return Key{path, size, modified};
    }
    // Makes a key cached by generating it.
    void cache(const Key& k, PixelImagePointer image) {
        // Without an owner, this request cannot be the one a test later cancels by owner.
        provider->request(k, nullptr, [](PixelImagePointer) {});
        // Answers the latest generation, which is this key's only if the request started at once.
        // The key must not be cached or already in flight, and fewer than twelve generations may
        // be running.
        source->answer(source->started.size() - 1, image);
    }

    ManualLoop loop;
    ManualWorkers workers;
    std::shared_ptr<FakeThumbnailSource> source;
    std::shared_ptr<FakeIcons> icons;
    std::shared_ptr<ThumbnailProvider> provider;
    std::vector<std::pair<std::string, PixelImagePointer>> log;
};

}  // namespace

TEST(ThumbnailProviderKeyTest, CacheKeys) {
    struct Case {
        ThumbSize size;
        std::optional<double> seconds;
        const char* expected;
    };
    // The key is path, pixel size and date joined by bars, with nil for no date. Seconds are
    // written with as few digits as identify the value, but whole numbers keep ".0", and very
    // large or small ones switch to an exponent. A change in this format would make equal files
    // miss the cache.
    const Case cases[] = {
        {ThumbSize::medium, std::nullopt, "/a/b.png|512|nil"},
        {ThumbSize::small, 700000000.0, "/a/b.png|256|700000000.0"},
        {ThumbSize::large, 700000000.25, "/a/b.png|1024|700000000.25"},
        {ThumbSize::small, 0.1, "/a/b.png|256|0.1"},
        {ThumbSize::small, -31536000.0, "/a/b.png|256|-31536000.0"},  // 2000-01-01, before the reference date
        {ThumbSize::small, -0.5, "/a/b.png|256|-0.5"},
        {ThumbSize::small, 0.0, "/a/b.png|256|0.0"},
        {ThumbSize::small, 1e16, "/a/b.png|256|1e+16"},
        {ThumbSize::small, 0.00001, "/a/b.png|256|1e-05"},
    };
    for (const auto& c : cases) {
        std::optional<Date> date;
        if (c.seconds) date = Date{*c.seconds};
        EXPECT_EQ(ThumbnailProvider::cacheKey(Key{"/a/b.png", c.size, date}), c.expected);
    }
}

TEST(ThumbnailProviderKeyTest, SizeCovering) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Picks the smallest size that is at least what is needed: 256 still fits small, 256.01 needs
    // medium. Above 1024 there is nothing bigger, so large is the answer, as it is for NaN and
    // infinity.
    const std::pair<double, ThumbSize> cases[] = {
        {0, ThumbSize::small},      {-5, ThumbSize::small},     {256, ThumbSize::small},
        {256.01, ThumbSize::medium}, {512, ThumbSize::medium},  {513, ThumbSize::large},
        {1024, ThumbSize::large},   {5000, ThumbSize::large},   {nan, ThumbSize::large},
        {std::numeric_limits<double>::infinity(), ThumbSize::large},
    };
    for (const auto& [needed, expected] : cases) EXPECT_EQ(ThumbnailProvider::covering(needed), expected) << needed;
    EXPECT_EQ(ThumbnailProvider::sizeFromRawValue(512), ThumbSize::medium);
    // Only exact sizes convert; 300 is not rounded to a neighbour.
    EXPECT_FALSE(ThumbnailProvider::sizeFromRawValue(300));
}

TEST_F(ThumbnailProviderTest, CacheHitAnswersBeforeRequestReturns) {
    auto image = solidImage(1);
    cache(key("/a.jpg"), image);
    provider->request(key("/a.jpg"), nullptr, recorder("hit"));
    // Checked without answering the source or turning the loop, so the completion must have run
    // inside request().
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, image);
    EXPECT_EQ(source->started.size(), 1u);  // only the one that filled the cache
}

TEST_F(ThumbnailProviderTest, TwoRequestsShareOneGenerationFirstAnsweredFirst) {
    // Only the address of the owner matters; the int is never read.
    auto owner = std::make_shared<int>();
    provider->request(key("/a.jpg"), owner, recorder("first"));
    provider->request(key("/a.jpg"), nullptr, recorder("second"));
    // The second request joins the generation already running for the same key instead of starting
    // another.
    ASSERT_EQ(source->started.size(), 1u);
    EXPECT_EQ(source->started[0].box, 256);
    auto image = solidImage(2);
    source->answer(0, image);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, "first");
    EXPECT_EQ(log[1].first, "second");
    EXPECT_EQ(log[0].second, image);
    EXPECT_EQ(log[1].second, image);
    EXPECT_EQ(provider->exactCachedImage(key("/a.jpg")), image);
}

TEST_F(ThumbnailProviderTest, ThirteenthKeyWaitsAndNewestQueuedStartsNext) {
    auto owner = std::make_shared<int>();
    // These twelve fill every slot. They have an owner so that one of them can be cancelled by it
    // below.
    for (int i = 0; i < 12; ++i) provider->request(key("/" + std::to_string(i)), owner, recorder("x"));
    for (int i = 12; i < 15; ++i) provider->request(key("/" + std::to_string(i)), nullptr, recorder("x"));
    EXPECT_EQ(provider->inFlightCount(), 12u);
    EXPECT_EQ(provider->queuedCount(), 3u);
    EXPECT_EQ(source->started.size(), 12u);
    // A finished generation hands its slot to the newest waiting key.
    source->answer(5, solidImage(1));
    // The queue held /12, /13 and /14; the last one in goes first, leaving /12 and /13.
    EXPECT_EQ(source->startedPaths().back(), "/14");
    // So does a cancelled one; a key asked for meanwhile is now the newest.
    provider->request(key("/new"), nullptr, recorder("y"));
    // Still thirteen: the twelve slots are full again, so /new has to wait.
    EXPECT_EQ(source->started.size(), 13u);
    // The owner is this key's only waiter, so its generation is cancelled and the slot freed at
    // once, without waiting for an answer.
    provider->cancel(key("/0"), owner.get());
    EXPECT_EQ(source->startedPaths().back(), "/new");
    source->answer(1, solidImage(1));
    EXPECT_EQ(source->startedPaths().back(), "/13");
    // After /new and then /13 have started, only /12 is left.
    EXPECT_EQ(provider->queuedCount(), 1u);
}

TEST_F(ThumbnailProviderTest, CancellingOneOfTwoOwnersKeepsTheGeneration) {
    auto a = std::make_shared<int>(), b = std::make_shared<int>();
    provider->request(key("/a.jpg"), a, recorder("a"));
    provider->request(key("/a.jpg"), b, recorder("b"));
    // Cancelling takes one owner off one key; the generation goes on as long as someone else waits
    // for it.
    provider->cancel(key("/a.jpg"), a.get());
    EXPECT_TRUE(source->cancelled.empty());
    source->answer(0, solidImage(3));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "b");
}

TEST_F(ThumbnailProviderTest, CancellingTheOnlyOwnerDropsALateAnswer) {
    auto a = std::make_shared<int>();
    std::weak_ptr<int> watch = a;
    provider->request(key("/a.jpg"), a, recorder("a"));
    a.reset();
    EXPECT_FALSE(watch.expired());  // the waiter keeps its owner alive
    // The locked pointer is a temporary that ends with this statement, so the next line sees only
    // what the provider still holds.
    provider->cancel(key("/a.jpg"), watch.lock().get());
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(source->cancelled.size(), 1u);
    // The source can answer even after a cancel. With no one waiting for the key, the image is
    // neither delivered nor cached.
    source->answer(0, solidImage(4));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(provider->exactCachedImage(key("/a.jpg")));
}

TEST_F(ThumbnailProviderTest, NoThumbnailAnswersNoneAndCachesNothing) {
    provider->request(key("/a.txt"), nullptr, recorder("a"));
    source->answer(0, nullptr);  // icon-only or failed
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].second);
    provider->request(key("/a.txt"), nullptr, recorder("again"));
    // A missing image leaves nothing in the cache, so the same key starts a new generation rather
    // than repeating the old result.
    EXPECT_EQ(source->started.size(), 2u);  // tried again
}

TEST_F(ThumbnailProviderTest, NewDateIsANewKey) {
    // The date is part of the key, so an image made for date 100 is no hit for date 200 and a new
    // generation starts.
    cache(key("/a.jpg", ThumbSize::small, Date{100}), solidImage(1));
    provider->request(key("/a.jpg", ThumbSize::small, Date{200}), nullptr, recorder("newer"));
    EXPECT_EQ(source->started.size(), 2u);
    EXPECT_TRUE(log.empty());
}

TEST_F(ThumbnailProviderTest, RequestAgainWhileCancelledGenerationRuns) {
    auto a = std::make_shared<int>(), b = std::make_shared<int>();
    provider->request(key("/a.jpg"), a, recorder("a"));
    provider->cancel(key("/a.jpg"), a.get());
    provider->request(key("/a.jpg"), b, recorder("b"));
    ASSERT_EQ(source->started.size(), 2u);  // a new generation
    auto first = solidImage(5), second = solidImage(6);
    // Answers are matched by key, not by generation: b is waiting for the same key, so it gets
    // this image and the image is cached. Compare the test where nobody waits, in which a late
    // answer is dropped.
    source->answer(0, first);  // the cancelled one answers anyway
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "b");
    EXPECT_EQ(log[0].second, first);
    EXPECT_EQ(provider->exactCachedImage(key("/a.jpg")), first);
    // The key was already settled by the first answer, so this one must not replace the cached
    // image or call b twice.
    source->answer(1, second);  // dropped
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(provider->exactCachedImage(key("/a.jpg")), first);
}

TEST_F(ThumbnailProviderTest, CachedImageFallsBackToSmallerSizesOnly) {
    auto small = solidImage(1), medium = solidImage(2);
    cache(key("/p.jpg", ThumbSize::small), small);
    // Large is not cached, so the lookup steps down to the small one, while the exact lookup finds
    // nothing.
    EXPECT_EQ(provider->cachedImage(key("/p.jpg", ThumbSize::large)), small);
    EXPECT_FALSE(provider->exactCachedImage(key("/p.jpg", ThumbSize::large)));
    cache(key("/p.jpg", ThumbSize::medium), medium);
    struct Case {
        ThumbSize asked;
        PixelImagePointer expected;
    };
    // With small and medium cached, large gets medium, the nearest below it. Small stays small: a
    // bigger image is never used for a smaller request.
    const Case cases[] = {{ThumbSize::large, medium}, {ThumbSize::medium, medium}, {ThumbSize::small, small}};
    for (const auto& c : cases) EXPECT_EQ(provider->cachedImage(key("/p.jpg", c.asked)), c.expected);
    // Another date is another file version: no fallback across dates.
    EXPECT_FALSE(provider->cachedImage(key("/p.jpg", ThumbSize::large, Date{1})));
    // A cached smaller size does not answer a request.
    provider->request(key("/p.jpg", ThumbSize::large), nullptr, recorder("large"));
    EXPECT_TRUE(log.empty());
}

TEST_F(ThumbnailProviderTest, IconsCachedByExactExtension) {
    struct Step {
        const char* path;
        std::size_t asksAfter;
    };
    // The count rises only when the source is asked. Extensions are compared with case, so jpg and
    // JPG are two entries: the counts go 1, 1, 2, 2 and then rise for each Makefile.
    const Step steps[] = {
        {"/a/one.jpg", 1}, {"/b/two.jpg", 1}, {"/c/THREE.JPG", 2}, {"/c/three.JPG", 2},
        {"/d/Makefile", 3}, {"/d/Makefile", 4},  // no extension: asked every time
    };
    for (const auto& step : steps) {
        provider->icon(step.path);
        EXPECT_EQ(icons->asked.size(), step.asksAfter) << step.path;
    }
    // Both paths share the jpg entry, so the very same image comes back.
    EXPECT_EQ(provider->icon("/x/other.jpg"), provider->icon("/a/one.jpg"));
}

TEST_F(ThumbnailProviderTest, PixelSizesFromHeaders) {
    FixtureTree tree;
    struct Case {
        int orientation;
        tesselwick::Size expected;
    };
    // Orientations from 5 up turn the picture by a quarter, so a stored 40 by 20 is reported as 20
    // by 40; 1 to 4 keep the sides.
    const Case cases[] = {{1, {40, 20}}, {2, {40, 20}}, {3, {40, 20}}, {4, {40, 20}},
                          {5, {20, 40}}, {6, {20, 40}}, {8, {20, 40}}};
    for (const auto& c : cases) {
        // One path per orientation, because a size is remembered by path and would answer the next
        // case.
        const std::string path = tree.path("o" + std::to_string(c.orientation) + ".jpg");
        writeHalvesJPEG(path, 40, 20, c.orientation);
        std::optional<tesselwick::Size> got;
        provider->pixelSize(path, [&](std::optional<tesselwick::Size> size) { got = size; });
        EXPECT_EQ(workers.pending(), 1u);
        EXPECT_EQ(workers.priority(0), Workers::Priority::utility);
        // The worker reads the header first, then the loop delivers the result; swapping these two
        // lines would leave got empty.
        workers.runAll();
        loop.runPending();
        EXPECT_EQ(got, c.expected) << c.orientation;
        EXPECT_EQ(provider->cachedPixelSize(path), c.expected);
    }
}

TEST_F(ThumbnailProviderTest, PixelSizeReadsCoalesceAndFailuresReadAgain) {
    int reads = 0;
    // This provider gets its own reader, so the reads can be counted and no files are needed.
    auto counting = ThumbnailProvider::make(loop, workers, source, icons, [&](const std::string& path) {
        ++reads;
        return path == "/ok.png" ? std::optional<tesselwick::Size>(tesselwick::Size{3, 4}) : std::nullopt;
    });
    std::vector<std::string> order;
    counting->pixelSize("/ok.png", [&](auto size) { order.push_back(size ? "first" : "none"); });
    // Asked while the first read is still waiting, so both are served by one read, in the order
    // they asked.
    counting->pixelSize("/ok.png", [&](auto size) { order.push_back(size ? "second" : "none"); });
    workers.runAll();
    loop.runPending();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    counting->pixelSize("/ok.png", [&](auto) { order.push_back("known"); });
    EXPECT_EQ(order.back(), "known");  // answered at once
    for (int i = 0; i < 2; ++i) {
        counting->pixelSize("/notes.txt", [&](auto size) { order.push_back(size ? "size" : "none"); });
        workers.runAll();
        loop.runPending();
    }
    // One read for /ok.png, whose size is then remembered, and two for /notes.txt.
    EXPECT_EQ(reads, 3);  // a failure is not remembered
    EXPECT_EQ(order.back(), "none");
}

TEST_F(ThumbnailProviderTest, AnswerAfterTheProviderIsGoneDoesNothing) {
    provider->request(key("/a.jpg"), nullptr, recorder("a"));
    // The source still holds the completion given to it, so it can be called after the fixture has
    // let go of the provider. The waiter must not hear of it.
    provider.reset();
    source->answer(0, solidImage(1));
    EXPECT_TRUE(log.empty());
}
