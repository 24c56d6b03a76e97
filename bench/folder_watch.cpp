// Arming folder watches over trees of 2,000 to 100,000 folders: the watch tree
// (which lists every folder and adds a watch for it) against a bare loop of
// inotify_add_watch over the same folders, listed beforehand. The tree
// should stay within 1.5x of the bare loop at every size. A third run lists
// the folders too, to show what the listing itself costs.
#include <benchmark/benchmark.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/InotifyWatchTree.h"

using namespace tesselwick;

namespace {

constexpr int kPerTop = 99;  // a hundred folders per group: 20 + 20 × 99 = 2,000

struct Tree {
    std::filesystem::path root;
    std::vector<std::string> folders;

    explicit Tree(int count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-watch-XXXXXX").string();
        root = mkdtemp(pattern.data());
        folders.reserve(count);
        for (int top = 0; top < count / (kPerTop + 1); ++top) {
            auto parent = root / ("group " + std::to_string(top));
            folders.push_back(parent.string());
            for (int sub = 0; sub < kPerTop; ++sub) {
                auto folder = parent / ("part " + std::to_string(sub));
                std::filesystem::create_directories(folder);
                folders.push_back(folder.string());
            }
        }
    }
    ~Tree() { std::filesystem::remove_all(root); }
};

// One tree per size, made on first use and removed at exit.
Tree& tree(const benchmark::State& state) {
    static std::map<int, std::unique_ptr<Tree>> trees;
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<Tree>& made = trees[count];
    if (!made) made = std::make_unique<Tree>(count);
    return *made;
}

constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

void treeSizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void BM_WatchTree(benchmark::State& state) {
    Tree& folders = tree(state);
    for (auto _ : state) {
        int fd = inotify_init1(IN_CLOEXEC);
        InotifyWatchTree watches(fd);
        watches.addRoot(folders.root.string());
        benchmark::DoNotOptimize(watches.watchCount());
        close(fd);
    }
}
BENCHMARK(BM_WatchTree)->Apply(treeSizes);

void BM_BareAddWatchLoop(benchmark::State& state) {
    Tree& folders = tree(state);
    for (auto _ : state) {
        int fd = inotify_init1(IN_CLOEXEC);
        int added = inotify_add_watch(fd, folders.root.c_str(), kMask) >= 0;
        for (const std::string& folder : folders.folders) added += inotify_add_watch(fd, folder.c_str(), kMask) >= 0;
        benchmark::DoNotOptimize(added);
        close(fd);
    }
}
BENCHMARK(BM_BareAddWatchLoop)->Apply(treeSizes);

void BM_ListingAndAddWatchLoop(benchmark::State& state) {
    Tree& folders = tree(state);
    for (auto _ : state) {
        int fd = inotify_init1(IN_CLOEXEC);
        int added = 0;
        inotify_add_watch(fd, folders.root.c_str(), kMask);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.root)) {
            if (entry.is_directory()) added += inotify_add_watch(fd, entry.path().c_str(), kMask) >= 0;
        }
        benchmark::DoNotOptimize(added);
        close(fd);
    }
}
BENCHMARK(BM_ListingAndAddWatchLoop)->Apply(treeSizes);

}  // namespace

BENCHMARK_MAIN();
