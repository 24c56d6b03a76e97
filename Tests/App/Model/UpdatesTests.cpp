/*
 * Checks that a model passes on an updater's can-check flag only when its event loop runs. The
 * loop is a manual one, so a test decides with runPending when queued values arrive and can look
 * at the state before and after. The fake updater signals from another thread, while the null one
 * never allows a check. Dropping the model must end its observation and discard what is still
 * undelivered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "Model/Updates.h"
#include "Platform/NullUpdater.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick {
namespace {

// An updater whose flag another thread flips, notifying on that thread.
class FakeUpdater final : public Updater {
public:
    std::atomic<bool> flag{true};
    int checks = 0;

    bool canCheckForUpdates() const override { return flag; }
    Observation observeCanCheck(std::function<void()> observer) override {
        int key;
        {
            std::lock_guard lock(mutex_);
            key = nextKey_++;
            observers_[key] = observer;
        }
        // Called once at registration, after the lock above is released, so the observer hears the
        // current state without mutex_ being held.
        observer();
        // The closure uses this, so the updater has to outlive the observation.
        return Observation([this, key] {
            std::lock_guard lock(mutex_);
            observers_.erase(key);
        });
    }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic_ = on; }

    void flipOnAnotherThread(bool value) {
        std::thread([this, value] {
            flag = value;
            std::lock_guard lock(mutex_);
            // Observers run with mutex_ held, so a callback must not add or drop an observation
            // itself. The join below completes the flip before the caller goes on.
            for (auto& [key, observer] : observers_) observer();
        }).join();
    }
    std::size_t observerCount() {
        std::lock_guard lock(mutex_);
        return observers_.size();
    }

private:
    std::mutex mutex_;
    std::map<int, std::function<void()>> observers_;
    int nextKey_ = 0;
    bool automatic_ = true;
};

TEST(UpdatesTest, CanCheckFollowsTheUpdaterOnlyThroughTheLoop) {
    auto loop = std::make_shared<ManualLoop>();
    auto updater = std::make_shared<FakeUpdater>();
    auto updates = Updates::make(updater, loop);
    // The initial value has been read but not yet delivered: the buttons start disabled.
    EXPECT_FALSE(updates->canCheck.get());
    loop->runPending();
    EXPECT_TRUE(updates->canCheck.get());

    updater->flipOnAnotherThread(false);
    // The updater's flag is already false; the model keeps the old value until the loop runs.
    EXPECT_TRUE(updates->canCheck.get());
    loop->runPending();
    EXPECT_FALSE(updates->canCheck.get());

    updater->flipOnAnotherThread(true);
    loop->runPending();
    EXPECT_TRUE(updates->canCheck.get());
    updates->checkForUpdates();
    EXPECT_EQ(updater->checks, 1);
}

TEST(UpdatesTest, AValueArrivingAfterUpdatesIsGoneIsDropped) {
    auto loop = std::make_shared<ManualLoop>();
    auto updater = std::make_shared<FakeUpdater>();
    auto updates = Updates::make(updater, loop);
    std::vector<bool> seen;
    Observation view = updates->canCheck.observe([&](bool value) { seen.push_back(value); });
    updater->flipOnAnotherThread(false);
    // The loop has not run yet, so both the first value and the flipped one are undelivered when
    // the model goes.
    updates.reset();
    EXPECT_EQ(updater->observerCount(), 0u);
    loop->runPending();
    EXPECT_TRUE(seen.empty());
}

TEST(UpdatesTest, TheNullUpdaterNeverChecks) {
    auto loop = std::make_shared<ManualLoop>();
    auto updater = std::make_shared<NullUpdater>();
    auto updates = Updates::make(updater, loop);
    std::vector<bool> seen;
    Observation view = updates->canCheck.observe([&](bool value) { seen.push_back(value); });
    loop->runPending();
    // One delivery, even though the value was false before the loop ran.
    EXPECT_EQ(seen, std::vector<bool>{false});
    updates->updater().setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(updates->updater().automaticallyChecksForUpdates());
    updates->checkForUpdates();
    loop->runPending();
    EXPECT_FALSE(updates->canCheck.get());
}

}  // namespace
}  // namespace tesselwick
