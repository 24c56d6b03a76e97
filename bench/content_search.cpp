// Content search over 2,000 text files, against `grep -rliF` of the same word
// over the same tree (target: at most 3× grep).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Map/SeededGenerator.h"
#include "Platform/WalkingContentSearch.h"
#include "Runtime/CancelFlag.h"

namespace {

using namespace tesselwick;

constexpr int kFiles = 2000;
// The draw `random.next(16)` in `tree()` must match the length of this list. None of the words
// contains "zeppelin", so filler text cannot add hits.
const char* kWords[] = {"report", "budget", "meeting", "notes", "summary", "draft", "holiday", "letter", "plan",
                        "design", "recipe", "tax", "contract", "receipt", "backup", "export"};

// 2,000 files of about 4 KiB in 20 folders; one in ten holds "Zeppelin".
const std::string& tree() {
    // Built by the first caller and reused by both benchmarks, so they search the same files. An
    // old tree at this path is deleted first, and the fixed seed gives the same word sequence on
    // each run.
    static const std::string root = [] {
        std::string path = (std::filesystem::temp_directory_path() / "tesselwick-bench-content").string();
        std::filesystem::remove_all(path);
        SeededGenerator random(7);
        for (int i = 0; i < kFiles; ++i) {
            std::string folder = path + "/folder" + std::to_string(i % 20);
            std::filesystem::create_directories(folder);
            std::ofstream out(folder + "/file" + std::to_string(i) + ".txt");
            for (int w = 0; w < 600; ++w) out << kWords[random.next(16)] << (w % 12 == 11 ? "\n" : " ");
            // The capital Z makes both searches ignore case to find the lowercase query. The count
            // of 200 expected below comes from `i % 10`.
            if (i % 10 == 0) out << "Zeppelin\n";
        }
        return path;
    }();
    return root;
}

void walkingContentSearch(benchmark::State& state) {
    const std::string& root = tree();
    CancelFlag flag;
    for (auto _ : state) {
        auto hits = WalkingContentSearch::walk("zeppelin", {root}, nullptr, flag);
        if (hits.size() != kFiles / 10) state.SkipWithError("wrong hit count");
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(walkingContentSearch)->Unit(benchmark::kMillisecond);

void grepBaseline(benchmark::State& state) {
    // Calling `tree()` here builds the files before timing starts. grep exits with 0 only if
    // something matched, so a search without hits also counts as a failure.
    const std::string command = "grep -rliF zeppelin " + tree() + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("grep failed");
    }
}
BENCHMARK(grepBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
