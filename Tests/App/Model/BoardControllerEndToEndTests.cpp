/*
 * Runs a board controller against a real folder, with worker threads, the local file reader and
 * inotify in place of the fixture's own services. Files that exist at the start become cards, a
 * file written later has to arrive in the Inbox through the watcher, and its card then has to
 * reach the database. As the work happens on other threads, the test runs the loop until a
 * condition holds.
 */
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "Core/Files/FixtureTree.h"
#include "Platform/InotifyFolderEvents.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ThreadWorkers.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;
using testing::FixtureTree;

class BoardControllerEndToEnd : public ::testing::Test, protected ControllerFixture {
protected:
    FixtureTree tree;
    std::shared_ptr<ThreadWorkers> threads = std::make_shared<ThreadWorkers>(2, 1);

    // Copies the fixture's services and replaces three of them; the others stay as the fixture
    // made them.
    ControllerServices threaded() {
        ControllerServices real = services();
        real.workers = threads;
        real.fileInfoReader = std::make_shared<LocalFileInfoReader>();
        real.folderEvents = InotifyFolderEvents::factory();
        return real;
    }
};

TEST_F(BoardControllerEndToEnd, ABoardOnARealFolderShowsItsFilesAndANewFileReachesTheInboxAndTheDatabase) {
    tree.file("Shared/a.txt");
    tree.file("Shared/b.txt");
    record.sources = {SourceFolder{UUID::random(), tree.path("Shared"), std::nullopt, true}};
    seed({});

    auto controller = BoardController::make(record, store, threaded());
    controller->setCanvas(canvas);
    auto hasCard = [&](const std::string& relative) {
        return controller->document().itemByPath().contains(tree.path(relative));
    };
    ASSERT_TRUE(loop->runUntil([&] { return hasCard("Shared/a.txt") && hasCard("Shared/b.txt"); }));
    EXPECT_EQ(controller->scanStatus.get(), std::nullopt);

    // The watcher arms on its own thread; a file made before that is found
    // by no event, so the test waits until a probe file is seen.
    for (int attempt = 0; attempt < 50 && !hasCard("Shared/later.txt"); ++attempt) {
        // The attempt number changes the contents, so each try is a fresh write that can raise an
        // event. Fifty tries of 200 ms give the watcher about ten seconds in all.
        tree.file("Shared/later.txt", std::to_string(attempt));
        loop->runUntil([&] { return hasCard("Shared/later.txt"); }, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(hasCard("Shared/later.txt"));
    const UUID later = controller->document().itemByPath().at(tree.path("Shared/later.txt"));
    EXPECT_EQ(controller->document().find(later)->parentID, controller->document().inbox()->id);
    // A count of 1 also shows that a.txt and b.txt do not count as Inbox files.
    EXPECT_EQ(controller->inboxCount.get(), 1);

    // Saving is delayed, so the database is read only once the clock has passed kSaveDelay.
    loop->advance(BoardController::kSaveDelay);
    bool stored = false;
    for (const CanvasItem& item : storedItems()) stored = stored || item.id == later;
    EXPECT_TRUE(stored);
    controller->close();
}

}  // namespace
}  // namespace tesselwick
