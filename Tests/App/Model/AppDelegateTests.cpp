/*
 * Calls the application delegate's hooks by hand: launch, opened URLs, loss of focus and quitting.
 * The delegate receives its services as functions, so the tests can see when a shared object is
 * first asked for; the model is made on the first request and then kept by the fixture. Saves are
 * checked through a second store on the same file. No test here advances the virtual clock, so a
 * note found in that store was written by a delegate hook and not by the save delay.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AppModelFixture.h"
#include "Model/AppDelegate.h"
#include "Model/BoardController.h"
#include "Model/ShelfPort.h"

namespace tesselwick::testing {
namespace {

class RecordingDelegateShelf final : public ShelfPort {
public:
    std::vector<std::string> handled;
    void pin(const std::vector<std::string>&) override {}
    void handle(const std::string& url) override { handled.push_back(url); }
};

class AppDelegateTest : public ::testing::Test, public AppModelFixture {
protected:
    std::shared_ptr<FakeSettingsEffects> effects = std::make_shared<FakeSettingsEffects>();
    RecordingDelegateShelf shelf;
    // Null until the delegate first asks for it, so a test must trigger that before it touches the
    // model.
    std::unique_ptr<AppModel> model;
    std::vector<std::string> calls;  // the order shared objects are first made and used in

    // The service functions capture the fixture, so a delegate must not outlive it. The model and
    // the updater leave a mark in calls; the other services are handed out silently.
    AppDelegate makeDelegate() {
        AppDelegate::Services services;
        services.settings = [this]() -> AppSettings& { return *settings; };
        services.model = [this]() -> AppModel& {
            if (!model) {
                calls.push_back("model");
                model = makeModel();
            }
            return *model;
        };
        services.effects = [this]() -> SettingsEffects& { return *effects; };
        services.startUpdates = [this] { calls.push_back("updates"); };
        services.shelf = [this]() -> ShelfPort& { return shelf; };
        services.log = [this]() -> SystemLog& { return *log; };
        return AppDelegate(std::move(services));
    }

    // Needs a made model with an open board. It counts what is in the file, so a change still
    // waiting for its save is not included.
    std::size_t storedItems() const { return openStore()->items(model->current.get()->record.get().id).size(); }
};

TEST_F(AppDelegateTest, LaunchAppliesTheLookThenStartsOrStopsTheServiceAndTheUpdater) {
    struct Case {
        bool mcpEnabled;
        std::vector<std::string> effects;
    };
    for (const Case& c : {Case{true, {"appearance dark", "startMCP"}}, Case{false, {"appearance dark", "stopMCP"}}}) {
        effects->calls.clear();
        calls.clear();
        settings->attachEffects(effects);
        settings->appearance.set(AppAppearance::dark);
        settings->mcpEnabled.set(c.mcpEnabled);
        // Setting the two values above may already have reached the effects; clearing again leaves
        // only what launching does.
        effects->calls.clear();

        auto delegate = makeDelegate();
        EXPECT_TRUE(delegate.shouldTerminateAfterLastWindowClosed());
        delegate.willFinishLaunching();
        delegate.didFinishLaunching();
        // Compared after both launch hooks, with the appearance expected ahead of the service. The
        // service is told to stop when disabled, not simply left alone.
        EXPECT_EQ(effects->calls, c.effects);
        // Launch makes no model: that is the main window's first use.
        EXPECT_EQ(calls, std::vector<std::string>{"updates"});
    }
}

TEST_F(AppDelegateTest, URLsReachTheShelfInOrderAndAreLoggedSafely) {
    auto delegate = makeDelegate();
    const std::string longURL = "tesselwick://shelf/" + std::string(300, 'a');
    delegate.openURLs({"tesselwick://shelf/show", "tesselwick://x\n[app] forged\\", longURL});

    // The shelf gets the URLs unaltered, line break and full length included; escaping and cutting
    // apply to the log line only.
    EXPECT_EQ(shelf.handled,
              (std::vector<std::string>{"tesselwick://shelf/show", "tesselwick://x\n[app] forged\\", longURL}));
    ASSERT_EQ(log->lines.size(), 3u);
    EXPECT_EQ(log->lines[0], "app: Open URL: tesselwick://shelf/show");
    // A raw line break would split the entry in two, so it becomes \x0A. The backslash is doubled
    // so that text already containing \x0A stays distinguishable from an escaped byte.
    EXPECT_EQ(log->lines[1], "app: Open URL: tesselwick://x\\x0A[app] forged\\\\");
    EXPECT_EQ(log->lines[2], "app: Open URL: " + longURL.substr(0, AppDelegate::kLoggedURLLimit) + "…");
}

TEST_F(AppDelegateTest, ALoggedURLIsCutOnACharacterBoundary) {
    // 199 bytes, then a two-byte letter across the limit.
    const std::string url = std::string(199, 'a') + "é" + "tail";
    // The two bytes of é are the 200th and 201st. A cut after 200 bytes would leave half a
    // character, so the whole letter goes and 199 bytes remain before the ellipsis.
    EXPECT_EQ(AppDelegate::loggedURL(url), std::string(199, 'a') + "…");
    EXPECT_EQ(AppDelegate::loggedURL("tesselwick://\x7F"), "tesselwick://\\x7F");
}

TEST_F(AppDelegateTest, WithoutAShelfAURLIsIgnored) {
    // Overrides pin alone and so inherits ShelfPort's own handling of URLs.
    struct PinOnly final : ShelfPort {
        void pin(const std::vector<std::string>&) override {}
    } pinOnly;
    // Only the shelf and the log are filled in, so opening a URL may not ask for the model,
    // settings or effects.
    AppDelegate::Services services;
    services.shelf = [&pinOnly]() -> ShelfPort& { return pinOnly; };
    services.log = [this]() -> SystemLog& { return *log; };
    AppDelegate(std::move(services)).openURLs({"tesselwick://shelf/show"});
    // The URL is still logged although the shelf does nothing with it.
    EXPECT_EQ(log->lines.size(), 1u);
}

TEST_F(AppDelegateTest, LosingFocusWritesThePendingChangesAtOnce) {
    auto delegate = makeDelegate();
    delegate.willResignActive();  // makes the model, nothing pending yet
    addNote(*model);
    // The note exists in memory only, as its save is waiting for the delay.
    EXPECT_EQ(storedItems(), 0u);
    auto canvas = std::make_shared<FakeCanvas>();
    model->current.get()->setCanvas(canvas);
    delegate.willResignActive();
    EXPECT_EQ(storedItems(), 1u);
    EXPECT_EQ(std::count(canvas->calls.begin(), canvas->calls.end(), "endTextEditing"), 0)
        << "focus going away ends no text editing";
}

TEST_F(AppDelegateTest, QuittingEndsEditingKeepsThePreviewAndWrites) {
    auto delegate = makeDelegate();
    delegate.willResignActive();
    addNote(*model);
    auto board = model->current.get();
    auto canvas = std::make_shared<FakeCanvas>();
    board->setCanvas(canvas);
    // Entered while the note's save is still pending, so there is something for the preview to
    // hold back.
    board->enterPreview("Laid out");
    delegate.willResignActive();
    EXPECT_EQ(storedItems(), 0u) << "a preview holds saves while the app is merely deactivated";

    // Quitting has to leave the preview before it saves, because a preview holds saves; otherwise
    // the note would be lost with the process.
    delegate.willTerminate();
    EXPECT_EQ(std::count(canvas->calls.begin(), canvas->calls.end(), "endTextEditing"), 1);
    EXPECT_FALSE(board->organizeState.get().isPreview());
    EXPECT_EQ(storedItems(), 1u);
}

TEST_F(AppDelegateTest, QuittingWithoutAnOpenBoardWritesNothing) {
    auto delegate = makeDelegate();
    delegate.willTerminate();  // the model is made; it opens "My Files"
    ASSERT_NE(model, nullptr);
    // Both hooks must cope with a model that has no open board, and may not open one themselves.
    model->current.set(nullptr);
    delegate.willTerminate();
    delegate.willResignActive();
    EXPECT_EQ(model->current.get(), nullptr);
}

}  // namespace
}  // namespace tesselwick::testing
