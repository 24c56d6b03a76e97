/*
 * Runs a real QtMainLoop on Qt's own event queue. The closures given to it append to locals, and
 * turnUntil pumps events until enough of them have run. Nothing runs while a test is only posting
 * or scheduling, so both tests need a QCoreApplication that already exists.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>
#include <vector>

#include "System/QtMainLoop.h"

namespace tesselwick::testing {

namespace {

// Turns the event loop until `done` or a generous limit.
template <typename Done>
bool turnUntil(Done done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so work done by the last turn still counts when the limit has just passed.
    return done();
}

}  // namespace

TEST(QtMainLoopTest, PostsRunOnTheMainThreadInOrderAndTimersByTheirDueTime) {
    QtMainLoop loop;
    std::vector<std::string> ran;
    std::vector<bool> onMain;
    std::thread worker([&] {
        loop.post([&] {
            ran.push_back("posted from a worker");
            onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        });
    });
    // Joining here fixes the order: the worker's closure is queued before the second post.
    worker.join();
    loop.post([&] { ran.push_back("second post"); });
    loop.schedule(0.03, [&] { ran.push_back("later timer"); });
    loop.schedule(0.01, [&] { ran.push_back("sooner timer"); });
    const auto cancelled = loop.schedule(0.005, [&] { ran.push_back("cancelled"); });
    loop.cancel(cancelled);
    loop.cancel(cancelled);  // twice is nothing
    const double before = loop.now();
    // Four, not five: the cancelled timer had the shortest delay, so it would have shown up before
    // the later ones.
    ASSERT_TRUE(turnUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"posted from a worker", "second post", "sooner timer", "later timer"}));
    EXPECT_EQ(onMain, std::vector<bool>{true});
    EXPECT_GT(loop.now(), before);
}

TEST(QtMainLoopTest, ATimerOfNoUsableDelayRunsSoon) {
    QtMainLoop loop;
    int runs = 0;
    loop.schedule(-3, [&] { ++runs; });
    loop.schedule(std::nan(""), [&] { ++runs; });
    EXPECT_TRUE(turnUntil([&] { return runs == 2; }));
}

}  // namespace tesselwick::testing
