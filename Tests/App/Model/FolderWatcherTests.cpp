#include <gtest/gtest.h>

#include "Model/FolderWatcher.h"
#include "Platform/FakeFolderEvents.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick {
namespace {

using testing::FakeFolderEventsFactory;
using Paths = std::vector<std::string>;

struct Arrival {
    double time;
    Paths paths;
};
struct HandOver {
    double time;
    Paths paths;
    friend bool operator==(const HandOver&, const HandOver&) = default;
};
void PrintTo(const HandOver& h, std::ostream* out) {
    *out << h.time << ":";
    for (const auto& p : h.paths) *out << " " << p;
}

struct CoalescingCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<HandOver> expected;
};

TEST(FolderWatcherTest, BurstsAreGatheredWithinTheLatencyAndAChangeAfterAQuietSpellGoesOutAtOnce) {
    const std::vector<CoalescingCase> cases{
        {"one change", {{0, {"a"}}}, {{0, {"a"}}}},
        {"a burst: the first at once, the rest once, each path once in first-seen order",
         {{0, {"a"}}, {0.1, {"b"}}, {0.2, {"a"}}, {0.5, {"c", "b"}}},
         {{0, {"a"}}, {0.6, {"b", "a", "c"}}}},
        {"a quiet spell longer than the latency", {{0, {"a"}}, {1.0, {"b"}}}, {{0, {"a"}}, {1.0, {"b"}}}},
        {"exactly the latency later is not longer", {{0, {"a"}}, {0.6, {"b"}}}, {{0, {"a"}}, {0.6, {"b"}}}},
        {"a steady stream goes out every latency",
         {{0, {"a"}}, {0.25, {"b"}}, {0.5, {"c"}}, {0.75, {"d"}}, {1.0, {"e"}}, {1.25, {"f"}}, {1.5, {"g"}}},
         {{0, {"a"}}, {0.6, {"b", "c"}}, {1.2, {"d", "e"}}, {1.8, {"f", "g"}}}},
        {"repeats inside one raw batch", {{0, {"a", "a", "b", "a"}}}, {{0, {"a", "b"}}}},
        {"quiet counts from the last hand-over, not the last change",
         {{0, {"a"}}, {0.1, {"b"}}, {0.75, {"c"}}, {1.9, {"d"}}},
         {{0, {"a"}}, {0.6, {"b"}}, {1.2, {"c"}}, {1.9, {"d"}}}},
    };
    for (const CoalescingCase& c : cases) {
        auto loop = std::make_shared<ManualLoop>();
        FakeFolderEventsFactory events;
        std::vector<HandOver> handed;
        FolderWatcher watcher({"/w"}, 0.6, [&](const Paths& paths) { handed.push_back({loop->now(), paths}); },
                              loop, events.factory());
        for (const Arrival& arrival : c.arrivals) {
            loop->advance(arrival.time - loop->now());
            events.send(arrival.paths);
        }
        loop->advance(5);
        EXPECT_EQ(handed, c.expected) << c.name;
    }
}

TEST(FolderWatcherTest, WithoutPathsItMakesNoEventsAndStoppingDropsWhatWasGathered) {
    auto loop = std::make_shared<ManualLoop>();
    FakeFolderEventsFactory events;
    int calls = 0;
    {
        FolderWatcher silent({}, 0.6, [&](const Paths&) { ++calls; }, loop, events.factory());
        EXPECT_FALSE(silent.isWatching());
        EXPECT_TRUE(events.made.empty());
    }

    FolderWatcher watcher({"/a", "/b"}, 0.6, [&](const Paths&) { ++calls; }, loop, events.factory());
    ASSERT_EQ(events.made.size(), 1u);
    EXPECT_EQ(events.made[0]->roots, (Paths{"/a", "/b"}));
    events.send({"/a/1"});
    loop->advance(0.1);
    events.send({"/a/2"});  // gathered for 0.6
    watcher.stop();
    watcher.stop();
    EXPECT_TRUE(events.made[0]->stopped);
    EXPECT_FALSE(watcher.isWatching());
    events.made[0]->handler({"/a/3"});  // a late event from before the stop
    loop->advance(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST(FolderWatcherTest, ReleasingTheWatcherStopsItsEvents) {
    auto loop = std::make_shared<ManualLoop>();
    FakeFolderEventsFactory events;
    int calls = 0;
    auto watcher = std::make_unique<FolderWatcher>(Paths{"/a"}, 0.6, [&](const Paths&) { ++calls; }, loop,
                                                   events.factory());
    auto shared = events.made.at(0);
    watcher.reset();
    EXPECT_TRUE(shared->stopped);
    shared->handler({"/a/x"});
    loop->advance(1);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tesselwick
