#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "AppModelFixture.h"
#include "Model/GuideController.h"
#include "Model/IntroController.h"

namespace tesselwick::testing {
namespace {

using Steps = std::set<GuideStep>;

// A guide controller over the real defaults file, and an application model
// whose boards report to it.
class GuideControllerTest : public ::testing::Test, public AppModelFixture {
public:
    std::shared_ptr<GuideController> guide = std::make_shared<GuideController>(defaults);
    TemporaryFolder files;

    std::unique_ptr<AppModel> modelReportingToGuide() {
        boardGuide = guide;
        return makeModel();
    }

    // Each write replaces the file by a rename, so its inode changes.
    ino_t fileIdentity() const {
        struct stat info {};
        if (::stat(defaults->path().c_str(), &info) != 0) return 0;
        return info.st_ino;
    }

    std::optional<WelcomeGuide> stored() const {
        Defaults reread(Defaults::defaultPath());
        auto bytes = reread.data(GuideController::kDefaultsKey);
        return bytes ? WelcomeGuide::decode(*bytes) : std::nullopt;
    }

    static WelcomeGuide record(Steps completed, Steps skipped = {}, bool dismissed = false) {
        return WelcomeGuide{std::move(completed), std::move(skipped), dismissed};
    }
};

TEST_F(GuideControllerTest, FirstLaunchStartsWithAddFolder) {
    EXPECT_EQ(guide->guide.get().current(), GuideStep::addFolder);
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_FALSE(stored()) << "nothing is written before a change";
}

TEST_F(GuideControllerTest, RecordingSavesOnceAndMovesSkippedToCompleted) {
    guide->skip(GuideStep::arrange);
    const ino_t afterSkip = fileIdentity();
    guide->record(GuideStep::arrange);
    const ino_t afterRecord = fileIdentity();
    EXPECT_NE(afterRecord, afterSkip);
    guide->record(GuideStep::arrange);
    EXPECT_EQ(fileIdentity(), afterRecord) << "a second record writes nothing";
    EXPECT_EQ(stored(), record({GuideStep::arrange}));
    // A later launch reads the same record.
    EXPECT_EQ(GuideController(std::make_shared<Defaults>(Defaults::defaultPath())).guide.get(),
              record({GuideStep::arrange}));
}

TEST_F(GuideControllerTest, JustFinishedFollowsTheLastOpenStep) {
    struct Case {
        const char* name;
        WelcomeGuide start;
        GuideStep recorded;
        bool finished;
    };
    const std::vector<Case> cases = {
        {"the last of five", record({GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf}),
         GuideStep::search, true},
        {"last open, one skipped", record({GuideStep::addFolder, GuideStep::arrange, GuideStep::convert}, {GuideStep::search}),
         GuideStep::shelf, true},
        {"steps still open", record({GuideStep::addFolder}), GuideStep::search, false},
        {"dismissed", record({GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf}, {}, true),
         GuideStep::search, false},
        {"the rest all skipped",
         record({}, {GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf, GuideStep::search}),
         GuideStep::search, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guide->guide.set(c.start);
        guide->justFinished.set(false);
        guide->record(c.recorded);
        EXPECT_EQ(guide->justFinished.get(), c.finished);
        EXPECT_TRUE(guide->guide.get().completed.contains(c.recorded));
        EXPECT_EQ(stored(), guide->guide.get());
    }
}

TEST_F(GuideControllerTest, DismissClearsJustFinishedAndSaves) {
    guide->justFinished.set(true);
    guide->dismiss();
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(stored(), record({}, {}, true));
    guide->record(GuideStep::convert);
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(stored(), record({GuideStep::convert}, {}, true));
}

TEST_F(GuideControllerTest, BadStoredValuesLoadTheEmptyGuide) {
    struct Case {
        const char* name;
        const char* storedJSON;  // the defaults file's "welcomeGuide" member
    };
    const std::vector<Case> cases = {
        {"a string", R"("{\"completed\":[],\"skipped\":[],\"dismissed\":true}")"},
        {"a Boolean", "true"},
        {"data, bad Base64", R"({"data":"%%%not base64"})"},
        {"data, not JSON", R"({"data":"bm90IGpzb24="})"},
        {"data, an unknown step", R"({"data":"eyJjb21wbGV0ZWQiOlsibmV3U3RlcCJdLCJza2lwcGVkIjpbXSwiZGlzbWlzc2VkIjpmYWxzZX0="})"},
    };
    std::filesystem::create_directories(std::filesystem::path(Defaults::defaultPath()).parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Defaults::defaultPath()) << R"({"welcomeGuide":)" << c.storedJSON << "}";
        GuideController loaded(std::make_shared<Defaults>(Defaults::defaultPath()));
        EXPECT_EQ(loaded.guide.get(), WelcomeGuide{});
    }
    // Data holding a good record loads it.
    std::ofstream(Defaults::defaultPath())
        << R"({"welcomeGuide":{"data":"eyJjb21wbGV0ZWQiOlsiYWRkRm9sZGVyIl0sInNraXBwZWQiOltdLCJkaXNtaXNzZWQiOmZhbHNlfQ=="}})";
    EXPECT_EQ(GuideController(std::make_shared<Defaults>(Defaults::defaultPath())).guide.get(),
              record({GuideStep::addFolder}));
}

TEST_F(GuideControllerTest, RestartWithAndWithoutAFolder) {
    auto model = modelReportingToGuide();
    guide->guide.set(record({GuideStep::arrange, GuideStep::convert}, {GuideStep::shelf}, true));
    guide->justFinished.set(true);

    guide->restart(model->current.get().get());
    EXPECT_EQ(guide->guide.get(), WelcomeGuide{}) << "the first board has no folder";
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(stored(), WelcomeGuide{});

    std::filesystem::create_directories(files.path() / "Photos");
    model->createBoard("Photos", {(files.path() / "Photos").string()});
    guide->restart(model->current.get().get());
    EXPECT_EQ(guide->guide.get(), record({GuideStep::addFolder}));
    EXPECT_FALSE(guide->justFinished.get());
    EXPECT_EQ(stored(), record({GuideStep::addFolder}));

    guide->restart(nullptr);
    EXPECT_EQ(guide->guide.get(), WelcomeGuide{});
}

TEST_F(GuideControllerTest, BoardsReportArrangeThroughTheGuide) {
    auto model = modelReportingToGuide();
    BoardController& board = *model->current.get();
    std::filesystem::create_directories(files.path() / "Docs");
    std::ofstream(files.path() / "Docs" / "a.txt") << "a";
    std::ofstream(files.path() / "Docs" / "b.pdf") << "b";
    board.addSources({(files.path() / "Docs").string()}, false);
    for (int round = 0; round < 20 && workers->pending() > 0; ++round) {
        workers->runAll();
        loop->advance(0.01);
    }
    board.organize(LayoutStrategy::type);
    for (int round = 0; round < 20 && workers->pending() > 0; ++round) {
        workers->runAll();
        loop->advance(0.01);
    }
    EXPECT_TRUE(guide->guide.get().completed.contains(GuideStep::arrange));

    guide->restart(nullptr);
    CanvasItem note;
    note.id = UUID::random();
    note.kind = ItemKind::note;
    note.frame = Rect{0, 0, 200, 100};
    board.perform("Add Note", [&note](Transaction& change) { change.set(note); });
    board.setSelection(IDSet{note.id});
    board.groupSelection();
    EXPECT_EQ(guide->guide.get().completed, Steps{GuideStep::arrange});
}

TEST_F(GuideControllerTest, WelcomeTourRestartsTheGuideThenPlays) {
    auto model = modelReportingToGuide();
    guide->dismiss();
    auto intro = IntroController::make({loop, defaults, nullptr});
    defaults->set(IntroController::kPlayedKey, true);
    welcomeTour(*model, *guide, *intro);
    EXPECT_EQ(guide->guide.get(), WelcomeGuide{});
    EXPECT_TRUE(intro->revealed.get()) << "no window: nothing to play";
}

}  // namespace
}  // namespace tesselwick::testing
