/*
 * Converts real JPEGs to PNG on worker threads and checks the paths answered and the cards placed
 * on the board. Each test seeds two cards, starts the job through agentConvert and turns the
 * virtual loop until the answer arrives, so document and dialogs are read only after that. The
 * second test takes the detour through the folder panel when the source folder refuses new files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ControllerFixture.h"
#include "Core/Files/FixtureTree.h"
#include "Layout/GroupLayout.h"
#include "Runtime/ThreadWorkers.h"
#include "VarnelCore/ImageEngine.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;
using testing::FixtureTree;
using Paths = std::vector<std::string>;

// The conversion library's own engine on worker threads, over JPEGs written
// by the library itself.
class ConversionJobsRealEngine : public ::testing::Test, protected ControllerFixture {
protected:
    FixtureTree tree;
    std::shared_ptr<BoardController> controller;

    std::string jpeg(const std::string& name, int width) {
        const std::string path = tree.folder("in") + "/" + name;
        varnel::JobControl control;
        varnel::ImageEngine::encode(varnel::ImageEngine::context(width, 40), path, 0.9, control);
        return path;
    }
    // The cards are stacked with 186 free between them (214 to 400), leaving each result room to
    // the right of its own source. Only the workers differ from the fixture's services.
    void openTwoJPEGs() {
        CanvasItem first = file(1, {{0, 0}, {200, 214}});
        first.path = jpeg("first.jpg", 64);
        CanvasItem second = file(2, {{0, 400}, {200, 214}});
        second.path = jpeg("second.jpg", 32);
        seed({first, second});
        ControllerServices real = services();
        real.workers = std::make_shared<ThreadWorkers>(2, 1);
        controller = BoardController::make(record, store, real);
    }
    // The callback fills a local, so the wait has to happen here. Without an answer in 60 seconds
    // the expectation fails and the list is empty.
    Paths convertToPNG() {
        std::optional<Paths> answer;
        controller->agentConvert({id(1), id(2)}, "png", [&](Paths paths) { answer = std::move(paths); });
        EXPECT_TRUE(loop->runUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
        return answer.value_or(Paths{});
    }
    // For source 1, at x 0 and 200 wide, the card must start at 200 + cardGap and y 0. A failed
    // ASSERT leaves only this helper, not the calling test.
    void expectBeside(const std::string& path, int source) {
        const auto& byPath = controller->document().itemByPath();
        ASSERT_TRUE(byPath.contains(path)) << path;
        const CanvasItem& card = *controller->document().find(byPath.at(path));
        const CanvasItem& from = *controller->document().find(id(source));
        EXPECT_EQ(card.frame.origin, (Point{from.frame.maxX() + GroupLayout::cardGap, from.frame.minY()})) << path;
        EXPECT_TRUE(controller->infoByPath().contains(path)) << path;
    }
};

TEST_F(ConversionJobsRealEngine, TwoJPEGsBecomePNGCardsBesideTheirSources) {
    openTwoJPEGs();
    const Paths made = convertToPNG();
    EXPECT_EQ(made, (Paths{tree.path("in/first.png"), tree.path("in/second.png")}));
    expectBeside(tree.path("in/first.png"), 1);
    expectBeside(tree.path("in/second.png"), 2);
    EXPECT_EQ(controller->notice.get(), "Added 2 files");
    EXPECT_FALSE(controller->toolJob.get());
    EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(ConversionJobsRealEngine, AReadOnlyFolderTakesThePermissionRoadToAChosenFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bite as root";
    openTwoJPEGs();
    const std::string chosen = tree.folder("chosen");
    dialogs->chosenFolder = chosen;
    // Read and enter stay allowed, so the JPEGs still load while creating a PNG beside them fails.
    std::filesystem::permissions(tree.path("in"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Paths made = convertToPNG();
    // Write access returns before the first ASSERT, which could otherwise end the test with the
    // folder still locked.
    std::filesystem::permissions(tree.path("in"), std::filesystem::perms::owner_all);
    ASSERT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs->folderRequests[0].start, tree.path("in"));
    // front() is evaluated only when the expectation fails, and then an alert exists.
    EXPECT_TRUE(dialogs->alerts.empty()) << dialogs->alerts.front().informative;
    EXPECT_EQ(made, (Paths{chosen + "/first.png", chosen + "/second.png"}));
}

}  // namespace
}  // namespace tesselwick
