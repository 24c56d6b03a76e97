/*
 * Checks the analysis of files from end to end: reading signals, caching them in a store,
 * reporting progress, clustering and stopping on cancellation. The fixture's organizer() makes a
 * new MapOrganizer each time over one shared store and one fake source, so what a second analysis
 * finds again comes from the stored rows. The fake's call count tells a cache hit from a fresh
 * read. analyze covers the reading, and run adds clustering with progress steps of its own. A
 * separate test covers concurrentPerform.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include "Core/Persistence/StoreFixture.h"
#include "FakeSignalSources.h"
#include "FileInfoFixture.h"
#include "Map/ImageFeatures.h"
#include "Map/MapOrganizer.h"
#include "Runtime/CancellationError.h"
#include "Runtime/ConcurrentPerform.h"

using namespace tesselwick;
using tesselwick::testing::FakeSignalSources;
using tesselwick::testing::StoreFixture;

namespace {

FileRef ref(int n, const std::string& path, FileCategory category, std::int64_t size = 100, double modified = 1000) {
    FileInfo info = tesselwick::testing::fileInfo(path, category, size);
    // fileInfo leaves the date alone, and the cache compares it. The defaults 100 and 1000 match
    // the rows that a later test inserts by hand.
    info.modified = Date{modified};
    return {StoreFixture::id(n), info};
}

// Collects progress from whichever thread reports it. The callback keeps a pointer to this log, so
// the log must outlive the call that uses it; sorted() takes no lock and belongs after that call
// has returned. Sorting is needed because parallel workers may report out of order.
struct ProgressLog {
    std::mutex mutex;
    std::vector<double> values;
    MapOrganizer::Progress callback() {
        return [this](double value) {
            std::lock_guard lock(mutex);
            values.push_back(value);
        };
    }
    std::vector<double> sorted() {
        std::vector<double> copy = values;
        std::sort(copy.begin(), copy.end());
        return copy;
    }
};

const MapOrganizer::IsCancelled never = [] { return false; };

class MapOrganizerTest : public ::testing::Test {
protected:
    StoreFixture fixture;
    std::unique_ptr<BoardStore> store = fixture.open();
    std::shared_ptr<FakeSignalSources> sources = std::make_shared<FakeSignalSources>();

    MapOrganizer organizer(bool withStore = true) {
        return MapOrganizer(FeatureBuilder(nullptr, sources), withStore ? store.get() : nullptr);
    }
};

}  // namespace

TEST(ConcurrentPerformTest, RunsEveryIndexOnceAndRethrows) {
    for (unsigned threads : {0u, 1u, 3u, 16u}) {
        // Atomic because several workers count at once; 100 separate counters show a skipped index
        // as 0 and a repeated one as 2.
        std::vector<std::atomic<int>> seen(100);
        concurrentPerform(100, [&](std::size_t i) { ++seen[i]; }, threads);
        for (const std::atomic<int>& count : seen) EXPECT_EQ(count, 1);
    }
    concurrentPerform(0, [](std::size_t) { FAIL(); });
    EXPECT_THROW(concurrentPerform(50, [](std::size_t i) { if (i == 7) throw std::runtime_error("x"); }, 3),
                 std::runtime_error);
}

TEST_F(MapOrganizerTest, NoFiles) {
    ProgressLog log;
    const MapOrganizer::Analysis analysis = organizer().analyze({}, never, log.callback());
    EXPECT_TRUE(analysis.points.empty());
    EXPECT_TRUE(log.values.empty());
    const MapOrganizer::Output output = organizer().run({}, never, log.callback());
    EXPECT_TRUE(output.clusters.empty());
    EXPECT_EQ(log.values, (std::vector<double>{0.9, 1.0}));
}

TEST_F(MapOrganizerTest, ProgressEveryTwentyFiveFiles) {
    std::vector<FileRef> files;
    for (int i = 0; i < 60; ++i) files.push_back(ref(i, "/d/" + std::to_string(i) + ".pdf", FileCategory::pdf));
    ProgressLog analyzeLog;
    organizer().analyze(files, never, analyzeLog.callback());
    EXPECT_EQ(analyzeLog.sorted(), (std::vector<double>{25.0 / 60, 50.0 / 60, 1.0}));
    ProgressLog runLog;
    const MapOrganizer::Output output = organizer().run(files, never, runLog.callback());
    // Reading fills the first 0.85 of the bar: 25 of 60 files give 0.85 * 25 / 60, about 0.354,
    // and 50 give about 0.708. The steps 0.9 and 1.0 belong to the clustering.
    EXPECT_EQ(runLog.sorted(), (std::vector<double>{0.85 * 25 / 60, 0.85 * 50 / 60, 0.85, 0.9, 1.0}));
    std::size_t members = 0;
    for (const SimilarityMap::Cluster& cluster : output.clusters) members += cluster.members.size();
    EXPECT_EQ(members, 60u);
}

TEST_F(MapOrganizerTest, SignalCacheHitsMissesAndReplacements) {
    sources->pdfs["/d/1.pdf"] = {1, {"Quarterly tax invoice"}};
    sources->thumbnails["/d/2.jpg"] = FakeSignalSources::solid(20, 20, 10, 10, 200);
    const std::vector<FileRef> files{ref(1, "/d/1.pdf", FileCategory::pdf), ref(2, "/d/2.jpg", FileCategory::image)};

    const MapOrganizer::Analysis first = organizer().analyze(files, never, [](double) {});
    EXPECT_EQ(first.snippets.at(StoreFixture::id(1)), "Quarterly tax invoice");
    EXPECT_EQ(first.points.size(), 2u);
    EXPECT_EQ(first.meaning.size(), 1u);  // "2.jpg" has no words and no excerpt
    const int readsOfFirstRun = sources->calls;
    EXPECT_GT(readsOfFirstRun, 0);
    const std::optional<BoardStore::Signals> cached = store->signals(files[1].info);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->image, ImageFeatures::descriptor(sources->thumbnails["/d/2.jpg"]));

    // A hit opens nothing and gives the same analysis.
    const MapOrganizer::Analysis second = organizer().analyze(files, never, [](double) {});
    EXPECT_EQ(sources->calls, readsOfFirstRun);
    EXPECT_EQ(second.points, first.points);

    // A changed size or date reads the file again and replaces the row.
    sources->pdfs["/d/1.pdf"] = {1, {"Revised invoice"}};
    // The first change alters the size alone, 100 to 101, the second the date alone, 1000 to 2000,
    // each against the row stored just before. Either one must be enough for a miss.
    for (const FileRef& changed : {ref(1, "/d/1.pdf", FileCategory::pdf, 101), ref(1, "/d/1.pdf", FileCategory::pdf, 101, 2000)}) {
        const int before = sources->calls;
        const MapOrganizer::Analysis again = organizer().analyze({changed}, never, [](double) {});
        EXPECT_GT(sources->calls, before);
        EXPECT_EQ(again.snippets.at(StoreFixture::id(1)), "Revised invoice");
        EXPECT_EQ(store->signals(changed.info)->snippet, "Revised invoice");
    }
    EXPECT_EQ(store->signals(files[0].info), std::nullopt);  // the old row is gone
}

TEST_F(MapOrganizerTest, CachedPrintsThatAreNoPrintsAreReadAgain) {
    sources->thumbnails["/d/2.jpg"] = FakeSignalSources::solid(20, 20, 10, 10, 200);
    const FileRef image = ref(2, "/d/2.jpg", FileCategory::image);
    std::vector<float> nan(768, 0.1f);
    nan[5] = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<float>& bad : {std::vector<float>(767, 0.1f), std::vector<float>(769, 0.1f), nan}) {
        // Size and date match the file, so the row itself is a hit and the print alone is the
        // reason to read again.
        store->storeSignals({std::nullopt, bad}, image.info);
        const int before = sources->calls;
        const MapOrganizer::Analysis analysis = organizer().analyze({image}, never, [](double) {});
        EXPECT_GT(sources->calls, before);
        EXPECT_EQ(analysis.points[0].vector.size(), 1069u);
        EXPECT_EQ(store->signals(image.info)->image, ImageFeatures::descriptor(sources->thumbnails["/d/2.jpg"]));
    }
}

// A print an earlier descriptor made, in a file an earlier release left, is
// read again and stored bare; a row without a print keeps serving its excerpt.
TEST_F(MapOrganizerTest, PrintsOfAnEarlierDescriptorAreReadAgain) {
    sources->thumbnails["/d/2.jpg"] = FakeSignalSources::solid(20, 20, 10, 10, 200);
    sources->pdfs["/d/1.pdf"] = {1, {"Read again"}};
    const std::vector<FileRef> files{ref(1, "/d/1.pdf", FileCategory::pdf), ref(2, "/d/2.jpg", FileCategory::image)};
    // Zero bytes read back as 0.0f, so this is a print of 768 floats with one value set, the
    // seventh, at byte 24.
    std::string earlier(768 * 4, '\0');
    const float bin = 1 / std::sqrt(2.0f);  // all colour in one bin, as hard binning gave
    std::memcpy(&earlier[4 * 6], &bin, 4);
    // Stored bare, and as the release that followed stored it: the floats,
    // then a word naming the descriptor's revision.
    for (const std::string& image : {earlier, earlier + std::string("\x02\x00\x00\x00", 4)}) {
        SCOPED_TRACE(image.size());
        // The rows are written through a separate connection, so the store is closed first and
        // opened again after the block has closed that connection.
        store.reset();
        {
            SQLiteDatabase db(fixture.path);
            // The source would now give "Read again", so finding this excerpt later proves that
            // the row was used. Date 1000 and size 100 equal the defaults of ref().
            db.execute("INSERT OR REPLACE INTO signals VALUES ('/d/1.pdf', 1000, 100, 'Kept excerpt', NULL)");
            db.execute("INSERT OR REPLACE INTO signals VALUES ('/d/2.jpg', 1000, 100, NULL, ?)",
                       {SQLiteDatabase::Value::blob(image)});
            db.execute("PRAGMA application_id = 0");  // as those releases left it
        }
        store = fixture.open();
        sources->thumbnailSizes.clear();
        const MapOrganizer::Analysis analysis = organizer().analyze(files, never, [](double) {});
        EXPECT_EQ(analysis.snippets.at(StoreFixture::id(1)), "Kept excerpt");
        // Counts the requests of size 360 and ignores other sizes, because reading an image for
        // its excerpt asks for a thumbnail too.
        EXPECT_EQ(std::count(sources->thumbnailSizes.begin(), sources->thumbnailSizes.end(), 360), 1)
            << "the earlier print was served";
        EXPECT_EQ(store->signals(files[1].info)->image, ImageFeatures::descriptor(sources->thumbnails["/d/2.jpg"]));
        SQLiteDatabase db(fixture.path);
        const auto lengths = db.query("SELECT length(image) FROM signals WHERE path = '/d/2.jpg'");
        ASSERT_EQ(lengths.size(), 1u);
        // 768 floats of 4 bytes each: the new row has no word after the print.
        EXPECT_EQ(lengths[0][0].asInteger(), 3072);
    }
}

TEST_F(MapOrganizerTest, WithoutAStoreNothingIsWritten) {
    sources->pdfs["/d/1.pdf"] = {1, {"Quarterly invoice"}};
    const MapOrganizer::Analysis analysis =
        organizer(false).analyze({ref(1, "/d/1.pdf", FileCategory::pdf)}, never, [](double) {});
    EXPECT_EQ(analysis.snippets.size(), 1u);
    EXPECT_EQ(store->signals(ref(1, "/d/1.pdf", FileCategory::pdf).info), std::nullopt);
}

TEST_F(MapOrganizerTest, Cancelling) {
    std::vector<FileRef> files;
    // The category is what counts, not the ending: as pdf these files go through the fake, whose
    // call counter the test needs.
    for (int i = 0; i < 40; ++i) files.push_back(ref(i, "/d/" + std::to_string(i) + ".txt", FileCategory::pdf));
    // While reading: the remaining iterations return at once.
    std::atomic<int> asked{0};
    auto cancelAfterFive = [&] { return ++asked > 5; };
    MapOrganizer sequential = organizer();
    // One worker makes the count exact: the question is asked before each file, five times with
    // the answer no, and the sixth ends the reading after 5 calls.
    sequential.threads = 1;
    EXPECT_THROW(sequential.analyze(files, cancelAfterFive, [](double) {}), CancellationError);
    EXPECT_EQ(sources->calls, 5);

    // After every file was read, the call still fails.
    std::atomic<bool> cancelled{false};
    auto cancelAtTheEnd = [&](double fraction) {
        if (fraction >= 0.85) cancelled = true;
    };
    EXPECT_THROW(organizer().run(files, [&] { return cancelled.load(); }, cancelAtTheEnd), CancellationError);
    // Cancelling during clustering does not stop it: once the last check has
    // passed, every further question would answer "cancelled".
    std::atomic<bool> clustering{false};
    std::atomic<int> checksWhileClustering{0};
    ProgressLog log;
    // Counting starts once 0.9 was reported, since && skips the counter before that. The first
    // question afterwards gets 0 > 0, false, and each later one gets true, so a check during
    // clustering would make run throw.
    const MapOrganizer::Output output = organizer().run(
        files, [&] { return clustering && checksWhileClustering++ > 0; },
        [&](double fraction) {
            log.callback()(fraction);
            if (fraction == 0.9) clustering = true;
        });
    EXPECT_FALSE(output.clusters.empty());
    EXPECT_EQ(log.values.back(), 1.0);
}
