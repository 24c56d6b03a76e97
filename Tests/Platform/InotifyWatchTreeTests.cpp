/*
 * Feeds made-up inotify records to the watch tree, then compares the paths it returns and the
 * watches it has left. The watches are real, set on an inotify descriptor over temporary folders;
 * watch(path) gives the number of a folder's watch, to put into a record, or nothing when the
 * folder has none. No test reads the kernel's queue, so a change on disk reaches the tree only
 * when a test feeds the record for it.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <set>

#include "Core/Files/FixtureTree.h"
#include "Platform/InotifyEvent.h"
#include "Platform/InotifyWatchTree.h"

namespace tesselwick {
namespace {

using testing::FixtureTree;

TEST(InotifyEventTest, DecodesRecordsAndStopsAtOneCutShort) {
    const std::vector<InotifyEvent> events{
        {3, IN_CREATE, 0, "a.txt"},
        {-1, IN_Q_OVERFLOW, 0, ""},
        {4, IN_MOVED_TO | IN_ISDIR, 77, "a folder with a long name"},
    };
    std::vector<char> buffer;
    for (const InotifyEvent& event : events) {
        auto bytes = encodeInotifyEvent(event);
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(decodeInotifyEvents(buffer.data(), buffer.size()), events);

    const std::size_t lastLength = encodeInotifyEvent(events.back()).size();
    struct Cut {
        std::size_t size;
        std::size_t decoded;
    };
    // One byte short loses the last of the three records, and so does a cut four bytes into it,
    // inside its 16-byte header. Three bytes hold no whole header, so nothing is decoded.
    for (Cut cut : {Cut{buffer.size() - 1, 2}, Cut{buffer.size() - lastLength + 4, 2}, Cut{0, 0}, Cut{3, 0}}) {
        EXPECT_EQ(decodeInotifyEvents(buffer.data(), cut.size).size(), cut.decoded) << cut.size;
    }
}

class InotifyWatchTreeTest : public ::testing::Test {
protected:
    FixtureTree tree;
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // Closing the descriptor drops the kernel watches still on it; the trees using it are locals
    // of the tests and gone by then.
    ~InotifyWatchTreeTest() override { close(fd); }

    static std::vector<char> bytes(const std::vector<InotifyEvent>& events) {
        std::vector<char> buffer;
        for (const InotifyEvent& event : events) {
            auto one = encodeInotifyEvent(event);
            buffer.insert(buffer.end(), one.begin(), one.end());
        }
        return buffer;
    }
    // Passes the events through their byte form, the one the kernel delivers, rather than straight
    // to changedPaths().
    static std::vector<std::string> feed(InotifyWatchTree& watches, const std::vector<InotifyEvent>& events) {
        auto buffer = bytes(events);
        return watches.changedPaths(decodeInotifyEvents(buffer.data(), buffer.size()));
    }
};

TEST_F(InotifyWatchTreeTest, WatchesEveryVisibleFolderAndFollowsNoLinkBelowARoot) {
    tree.file("a/b/c/deep.txt");
    tree.folder("a/.hidden/inner");
    tree.folder("a/node_modules/pkg");
    tree.symlink(tree.root(), "a/loop");  // a link back to the top
    tree.symlink(tree.path("a"), "linked-root");
    ASSERT_GE(fd, 0);

    InotifyWatchTree watches(fd);
    watches.addRoot(tree.path("linked-root"));  // the chosen root itself may be a link
    for (const char* folder : {"linked-root", "linked-root/b", "linked-root/b/c"}) {
        EXPECT_TRUE(watches.watch(tree.path(folder))) << folder;
    }
    // The folder `a` is the one linked-root points to. It is watched, but under the root's text
    // only, so asking by its real path finds nothing.
    for (const char* folder : {"linked-root/.hidden", "linked-root/node_modules", "linked-root/loop", "a"}) {
        EXPECT_FALSE(watches.watch(tree.path(folder))) << folder;
    }
    // linked-root, b and c; deep.txt is a file and gets no watch of its own.
    EXPECT_EQ(watches.watchCount(), 3u);
    EXPECT_EQ(watches.takeWarning(), std::nullopt);

    // Paths are written under the root's text, never resolved.
    int deep = *watches.watch(tree.path("linked-root/b/c"));
    EXPECT_EQ(feed(watches, {{deep, IN_CLOSE_WRITE, 0, "deep.txt"}}),
              (std::vector<std::string>{tree.path("linked-root/b/c/deep.txt")}));
}

TEST_F(InotifyWatchTreeTest, OverflowAndARootDeletedOrMovedReportRoots) {
    tree.folder("one/sub");
    tree.folder("two");
    InotifyWatchTree watches(fd);
    watches.addRoot(tree.path("one"));
    watches.addRoot(tree.path("two"));
    const int one = *watches.watch(tree.path("one"));
    const int sub = *watches.watch(tree.path("one/sub"));
    const int two = *watches.watch(tree.path("two"));

    struct Case {
        const char* name;
        std::vector<InotifyEvent> events;
        std::vector<std::string> expected;
    };
    // The cases run in turn on one tree. An overflow record has watch number -1 and names no
    // folder, so both roots are reported. The last case still finds `sub` after its own
    // IN_DELETE_SELF and its root's IN_MOVE_SELF, so neither record may make the tree forget that
    // folder's path.
    const std::vector<Case> cases{
        {"queue overflow", {{-1, IN_Q_OVERFLOW, 0, ""}}, {tree.path("one"), tree.path("two")}},
        {"root deleted", {{two, IN_DELETE_SELF, 0, ""}}, {tree.path("two")}},
        {"root moved", {{one, IN_MOVE_SELF, 0, ""}}, {tree.path("one")}},
        {"a subfolder's own deletion is its parent's to report", {{sub, IN_DELETE_SELF, 0, ""}}, {}},
        {"unknown watch", {{9999, IN_CREATE, 0, "x"}}, {}},
        {"a file below a root", {{sub, IN_MODIFY, 0, "f.txt"}}, {tree.path("one/sub/f.txt")}},
    };
    for (const Case& c : cases) EXPECT_EQ(feed(watches, c.events), c.expected) << c.name;
}

TEST_F(InotifyWatchTreeTest, FoldersMovedOutAreForgottenAndFoldersMovedInAreWatched) {
    tree.folder("root/out/deeper");
    tree.folder("root/out two");
    tree.folder("elsewhere/in/deeper");
    InotifyWatchTree watches(fd);
    watches.addRoot(tree.path("root"));
    const int root = *watches.watch(tree.path("root"));

    // Nothing moves on disk here: the record alone must make the tree forget `out` and the folder
    // below it.
    feed(watches, {{root, IN_MOVED_FROM | IN_ISDIR, 5, "out"}});
    EXPECT_FALSE(watches.watch(tree.path("root/out")));
    EXPECT_FALSE(watches.watch(tree.path("root/out/deeper")));
    EXPECT_TRUE(watches.watch(tree.path("root/out two"))) << "a sibling whose name only starts alike stays";

    // The real move comes first, because the folder has to be at its new path when the record
    // makes the tree look for folders to watch there.
    std::filesystem::rename(tree.path("elsewhere/in"), tree.path("root/in"));
    EXPECT_EQ(feed(watches, {{root, IN_MOVED_TO | IN_ISDIR, 6, "in"}}),
              (std::vector<std::string>{tree.path("root/in")}));
    EXPECT_TRUE(watches.watch(tree.path("root/in/deeper")));
}

TEST_F(InotifyWatchTreeTest, AtTheWatchLimitItWarnsOnceAndKeepsTheWatchesItHas) {
    for (const char* folder : {"root/a", "root/b", "root/c", "root/d"}) tree.folder(folder);
    int allowed = 3;
    // Lets three calls through to the kernel, then fails each later one with ENOSPC, as
    // inotify_add_watch does at the user's watch limit.
    InotifyWatchTree watches(fd, [&](int inotify, const char* path, std::uint32_t mask) {
        if (allowed-- <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return inotify_add_watch(inotify, path, mask);
    });
    watches.addRoot(tree.path("root"));
    // Five folders ask for a watch, the root and its four subfolders, and three get one.
    EXPECT_EQ(watches.watchCount(), 3u);
    auto warning = watches.takeWarning();
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("limit of folder watches"), std::string::npos);

    // Changes under the watches it has still come through; no second warning.
    const int root = *watches.watch(tree.path("root"));
    tree.folder("root/e");
    // The new folder gets no watch, yet its creation is reported, since that record comes through
    // the root's watch. The failed attempt must not raise the warning taken above a second time.
    EXPECT_EQ(feed(watches, {{root, IN_CREATE | IN_ISDIR, 0, "e"}}), (std::vector<std::string>{tree.path("root/e")}));
    EXPECT_EQ(watches.takeWarning(), std::nullopt);
}

TEST_F(InotifyWatchTreeTest, WatchesEveryFolderOfAWideAndDeepTree) {
    // Leaves, folders holding only files, names that sort between "a" and "a/…",
    // and chains four deep, so that skipping leaf folders' listings is exercised.
    for (const char* folder : {"a/b/c/d", "a/b/c/e", "a b/c", "a-b", "a/b2", "files only", "x/y/z/w", "x/y2/z"}) {
        // Space (0x20) and hyphen (0x2D) sort before the slash (0x2F), so `a b` and `a-b` come
        // between `a` and `a/b` in a sorted list, and a folder's children needn't follow it
        // directly.
        tree.folder(folder);
    }
    for (const char* file : {"files only/one.txt", "a/b/c/d/two.txt", "x/y/three", "four"}) tree.file(file);
    tree.folder("x/.cache/inner");

    InotifyWatchTree watches(fd);
    watches.addRoot(tree.root());
    // Gathered by a plain walk of the disk, so the expectation doesn't depend on how the tree
    // lists folders.
    std::set<std::string> expected{tree.root()};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
        // Looks at the whole path, so that `inner` is left out along with the .cache folder above
        // it.
        const bool hidden = entry.path().string().find("/.") != std::string::npos;
        if (entry.is_directory() && !hidden) expected.insert(entry.path().string());
    }
    // The root and 16 folders: five from a/b/c/d and a/b/c/e, two from `a b/c`, one each from a-b,
    // a/b2 and `files only`, four from x/y/z/w and two more from x/y2/z.
    ASSERT_EQ(expected.size(), 17u);
    for (const std::string& folder : expected) EXPECT_TRUE(watches.watch(folder)) << folder;
    EXPECT_EQ(watches.watchCount(), expected.size());
    EXPECT_FALSE(watches.watch(tree.path("four")));
    EXPECT_FALSE(watches.watch(tree.path("x/.cache/inner")));
}

TEST_F(InotifyWatchTreeTest, AFolderUnderTwoRootsIsReportedUnderBothUntilOneLetsItGo) {
    tree.folder("top/inner");
    tree.symlink(tree.path("top/inner"), "alias");
    InotifyWatchTree watches(fd);
    watches.addRoot(tree.path("top"));
    watches.addRoot(tree.path("alias"));
    const int top = *watches.watch(tree.path("top"));
    const int inner = *watches.watch(tree.path("top/inner"));
    // inotify keeps one watch per inode on a descriptor, so reaching the folder through the link
    // gives the same number again.
    ASSERT_EQ(watches.watch(tree.path("alias")), inner);
    EXPECT_EQ(watches.watchCount(), 2u);

    struct Step {
        const char* name;
        InotifyEvent event;
        std::vector<std::string> expected;
    };
    // Each step builds on the state the one before it left. One record in the shared folder gives
    // two paths, in the order the roots were added. The move out of `top` takes away only the name
    // top/inner, so the same watch number still reports through `alias`; after IN_IGNORED the
    // number stands for nothing.
    const std::vector<Step> steps{
        {"a file in the shared folder", {inner, IN_CLOSE_WRITE, 0, "f"}, {tree.path("top/inner/f"), tree.path("alias/f")}},
        {"moved out of the first root", {top, IN_MOVED_FROM | IN_ISDIR, 3, "inner"}, {tree.path("top/inner")}},
        {"the other root still sees it", {inner, IN_CLOSE_WRITE, 0, "f"}, {tree.path("alias/f")}},
        {"the other root's folder deleted", {inner, IN_DELETE_SELF, 0, ""}, {tree.path("alias")}},
        {"the kernel drops the watch", {inner, IN_IGNORED, 0, ""}, {}},
        {"a dropped watch names nothing", {inner, IN_CLOSE_WRITE, 0, "f"}, {}},
    };
    for (const Step& step : steps) EXPECT_EQ(feed(watches, {step.event}), step.expected) << step.name;
    EXPECT_FALSE(watches.watch(tree.path("top/inner")));
    EXPECT_FALSE(watches.watch(tree.path("alias")));
    EXPECT_EQ(watches.watchCount(), 1u);
}

TEST_F(InotifyWatchTreeTest, AFolderReplacedUnseenIsWatchedAgainAndTheOldWatchsEndKeepsTheNewOne) {
    tree.folder("root/p/q");
    InotifyWatchTree watches(fd);
    watches.addRoot(tree.path("root"));
    const int root = *watches.watch(tree.path("root"));
    const int old = *watches.watch(tree.path("root/p"));
    const int oldInner = *watches.watch(tree.path("root/p/q"));

    // Its deletion was among events lost, so the path still names the old watch.
    std::filesystem::remove_all(tree.path("root/p"));
    tree.folder("root/p/q");
    // The path already has a watch number, but that one belonged to the deleted folder. The tree
    // has to ask the kernel again instead of taking the known path as watched.
    EXPECT_EQ(feed(watches, {{root, IN_CREATE | IN_ISDIR, 0, "p"}}), (std::vector<std::string>{tree.path("root/p")}));
    const int replaced = *watches.watch(tree.path("root/p"));
    const int inner = *watches.watch(tree.path("root/p/q"));
    EXPECT_NE(replaced, old);

    // The old number's IN_IGNORED comes after the path has passed to the new watch; it may drop
    // the old number only, not the path's entry.
    EXPECT_EQ(feed(watches, {{old, IN_IGNORED, 0, ""}}), std::vector<std::string>{});
    EXPECT_EQ(watches.watch(tree.path("root/p")), replaced);
    EXPECT_EQ(feed(watches, {{replaced, IN_CLOSE_WRITE, 0, "f"}, {inner, IN_CREATE, 0, "g"}}),
              (std::vector<std::string>{tree.path("root/p/f"), tree.path("root/p/q/g")}));

    // Still listed, so deleting the folder later takes its watch away.
    EXPECT_EQ(feed(watches, {{root, IN_DELETE | IN_ISDIR, 0, "p"}, {oldInner, IN_IGNORED, 0, ""}}),
              (std::vector<std::string>{tree.path("root/p")}));
    EXPECT_FALSE(watches.watch(tree.path("root/p")));
    // One record for `p` takes away both `p` and `q`, and the late IN_IGNORED for the old inner
    // watch changes nothing, which leaves the root.
    EXPECT_EQ(watches.watchCount(), 1u);
}

TEST_F(InotifyWatchTreeTest, StopsArmingAsSoonAsAskedToStop) {
    tree.folder("root/a/b");
    tree.folder("root/c");
    struct Case {
        int stopAtAsk;  // 0: never
        std::size_t watched;
    };
    // The callback is asked before each watch is set. With four folders (root, a, a/b and c),
    // stopping at the first ask leaves none watched, stopping at the fourth leaves three, and
    // never stopping gives all four.
    for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{0, 4}}) {
        // A descriptor for each case, so kernel watches from one don't carry over to the next.
        const int inotify = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify, 0);
        InotifyWatchTree watches(inotify);
        int asks = 0;
        // The count is raised before it is compared, so it starts at 1 and a stopAtAsk of 0 never
        // matches.
        watches.addRoot(tree.path("root"), [&] { return ++asks == c.stopAtAsk; });
        EXPECT_EQ(watches.watchCount(), c.watched) << c.stopAtAsk;
        close(inotify);
    }
}

}  // namespace
}  // namespace tesselwick
