/*
 * Calls the menu and toolbar commands of AppCommandActions directly and judges them by their
 * traces: what the recording shelf, the fake workspace and dialogs, and the tour callback
 * received, and what changed on the open board. The model underneath is real and works on
 * temporary files, so a command passes through the same controller and settings as in the
 * application. One test takes the board away first, to separate the commands that need one from
 * those that do not. The last test stands apart: it feeds a table of zooms and factors to
 * zoomedCamera and needs no model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppModelFixture.h"
#include "Model/AppCommandActions.h"
#include "Model/BoardController.h"
#include "Model/ShelfPort.h"
#include "Model/ZoomedCamera.h"

namespace tesselwick::testing {
namespace {

// Keeps one entry per call, so a call with an empty list can be told from no call at all.
class RecordingShelf final : public ShelfPort {
public:
    std::vector<std::vector<std::string>> pinned;
    void pin(const std::vector<std::string>& paths) override { pinned.push_back(paths); }
};

// Member order matters. The AppModelFixture base is built first, so makeModel() finds its loop,
// dialogs and settings ready; actions comes last because it is built from *model and its callback
// writes to tours.
class AppCommandActionsTest : public ::testing::Test, public AppModelFixture {
protected:
    std::shared_ptr<RecordingShelf> shelf = std::make_shared<RecordingShelf>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeSettingsEffects> effects = std::make_shared<FakeSettingsEffects>();
    std::unique_ptr<AppModel> model = makeModel();
    std::vector<bool> tours;  // whether each tour had a board
    AppCommandActions actions{{*model, *settings, shelf, workspace,
                               [this](const std::shared_ptr<BoardController>& board) {
                                   tours.push_back(board != nullptr);
                               }}};
};

TEST_F(AppCommandActionsTest, WithNoBoardOpenTheBoardItemsFallSilent) {
    model->current.set(nullptr);
    // With a folder ready to be chosen, an addFolder that got past the missing board would leave a
    // chooser behind.
    dialogs->chosenFolders = {data.path().string()};
    EXPECT_FALSE(actions.canAddFolder());
    // The commands share one signature, so a list of member pointers can run them all against the
    // missing board.
    for (auto action : {&AppCommandActions::addFolder, &AppCommandActions::zoomToFit, &AppCommandActions::openSelection,
                        &AppCommandActions::revealSelection, &AppCommandActions::findSimilar,
                        &AppCommandActions::pinToShelf, &AppCommandActions::moveSelectionToTrash,
                        &AppCommandActions::groupIntoRegion, &AppCommandActions::toggleCollapse,
                        &AppCommandActions::showHistory, &AppCommandActions::bringToFront,
                        &AppCommandActions::organizeByMap, &AppCommandActions::sortInbox}) {
        (actions.*action)();
    }
    EXPECT_TRUE(dialogs->choosers.empty());
    EXPECT_TRUE(shelf->pinned.empty());
    EXPECT_TRUE(workspace->calls.empty());

    // These need no board.
    actions.goToBoard();
    EXPECT_TRUE(model->showQuickSwitcher.get());
    actions.welcomeTour();
    EXPECT_EQ(tours, std::vector<bool>{false});
    actions.newBoard();
    // The new board becomes the open one, which is why adding a folder is possible again on the
    // next line.
    EXPECT_EQ(openName(*model), "Untitled Board");
    EXPECT_TRUE(actions.canAddFolder());
}

TEST_F(AppCommandActionsTest, AddingAFolderAsksThenAddsItWithTheSubfolderSetting) {
    settings->includeSubfoldersByDefault.set(false);
    actions.addFolder();  // cancelled
    ASSERT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_EQ(dialogs->choosers[0].prompt, "Add to Board");
    EXPECT_EQ(dialogs->choosers[0].startingAt, std::nullopt);
    // A cancelled chooser must leave the board's sources untouched, so the later count of one
    // belongs to the second call alone.
    EXPECT_TRUE(model->current.get()->record.get().sources.empty());

    dialogs->chosenFolders = {data.path().string()};
    actions.addFolder();
    const auto& sources = model->current.get()->record.get().sources;
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].path, data.path().string());
    EXPECT_FALSE(sources[0].includeSubfolders);
}

TEST_F(AppCommandActionsTest, SelectionItemsActOnTheSelection) {
    const UUID first = addNote(*model);
    const UUID second = addNote(*model);
    auto board = model->current.get();

    // Notes have no files: nothing to reveal, an empty list to pin.
    board->setSelection({first});
    actions.revealSelection();
    EXPECT_TRUE(workspace->calls.empty());
    board->setSelection({});
    actions.pinToShelf();
    // One recorded call carrying an empty list, not an empty record: pinning with nothing selected
    // still reaches the shelf, unlike pinning without a board.
    EXPECT_EQ(shelf->pinned, std::vector<std::vector<std::string>>{{}});

    board->setSelection({first, second});
    actions.groupIntoRegion();
    // Two notes plus the region made around them.
    EXPECT_EQ(board->document().items().size(), 3u);

    actions.selectTool(CanvasTool::lasso);
    EXPECT_EQ(board->tool.get(), CanvasTool::lasso);
    actions.showHistory();
    EXPECT_TRUE(board->showHistory.get());
    actions.welcomeTour();
    EXPECT_EQ(tours, std::vector<bool>{true});
}

TEST_F(AppCommandActionsTest, ChoosingAnAppearanceStoresAndAppliesIt) {
    settings->attachEffects(effects);
    actions.setAppearance(AppAppearance::dark);
    // The whole list is compared, so attaching the effects may not record an entry of its own.
    EXPECT_EQ(effects->calls, std::vector<std::string>{"appearance dark"});
    // A fresh Defaults reads the file again, which shows that the choice was written and not just
    // held in memory.
    EXPECT_EQ(Defaults(Defaults::defaultPath()).string("appearance"), "dark");
}

TEST(ZoomedCameraTest, ZoomsAboutTheViewsCentreWithinTheRange) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const Size view{800, 600};
    struct Case {
        double zoom;
        double factor;
        std::optional<double> expected;
    };
    // Results are held between 0.02 and 8: 7 × 1.25 = 8.75 becomes 8, and 0.024 × 0.8 = 0.0192
    // becomes 0.02. Unusable input gives no camera instead of a clamped one, so an infinite zoom
    // is refused and not cut down to 8.
    const Case cases[] = {
        {1, 1.25, 1.25},
        {1, 0.8, 0.8},
        {7, 1.25, 8},           // the upper clamp
        {8, 1.25, 8},
        {0.02, 0.8, 0.02},      // the lower clamp
        {0.024, 0.8, 0.02},
        {0, 1.25, std::nullopt},  // would give an infinite origin
        {-1, 1.25, std::nullopt},
        {kNaN, 1.25, std::nullopt},
        {kInfinity, 0.8, std::nullopt},
        {1, 0, std::nullopt},
        {1, kNaN, std::nullopt},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.origin = Point{100, -50};
        camera.zoom = c.zoom;
        const auto zoomed = zoomedCamera(camera, view, c.factor);
        // Stops the test on a mismatch, since the lines below dereference the result.
        ASSERT_EQ(zoomed.has_value(), c.expected.has_value()) << c.zoom << " × " << c.factor;
        if (!zoomed) continue;
        EXPECT_DOUBLE_EQ(zoomed->zoom, *c.expected) << c.zoom << " × " << c.factor;
        // The board point under the centre stays there.
        const Point centre{view.width / 2, view.height / 2};
        const Point before = camera.toWorld(centre);
        const Point after = zoomed->toWorld(centre);
        EXPECT_NEAR(after.x, before.x, 1e-9);
        EXPECT_NEAR(after.y, before.y, 1e-9);
    }

    // Steps compound: four from 1 give 1.25⁴.
    Camera camera;
    // Each result is the next input. 1.25⁴ is about 2.44, well below the upper limit, so no step
    // is clamped.
    for (int step = 0; step < 4; ++step) camera = *zoomedCamera(camera, view, 1.25);
    EXPECT_NEAR(camera.zoom, std::pow(1.25, 4), 1e-12);
}

}  // namespace
}  // namespace tesselwick::testing
