// Scans a generated tree of 20,000 files, reading every file's attributes,
// with no helper threads, with the default number and with a few counts in
// between, next to `find DIR -printf '%s %T@\n'` run as a child process on the
// same tree. Every case runs several times; the minimum of each is compared
// with find's at the end ("scan/find").
// Set TESSELWICK_BENCH_TREE to a folder to keep the tree there; otherwise it
// is made in a temporary folder and removed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Files/FolderScanner.h"
#include "Platform/LocalFileInfoReader.h"

extern char** environ;

using namespace tesselwick;

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr int kRepetitions = 7;
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

constexpr const char* kExtensions[] = {"txt", "pdf", "md", "json", "docx", "swift", "zip", "csv"};

// 20 top folders of 10 subfolders each, 100 files in each subfolder.
void makeTree(const std::filesystem::path& root) {
    for (int folder = 0; folder < kFolders; ++folder) {
        auto dir = root / ("group " + std::to_string(folder / 10)) / ("part " + std::to_string(folder));
        std::filesystem::create_directories(dir);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            auto name = "file " + std::to_string(file) + "." + kExtensions[file % 8];
            std::ofstream(dir / name) << std::string(static_cast<std::size_t>(file * 13 % 4096), 'x');
        }
    }
}

struct Tree {
    std::filesystem::path root;
    bool keep = false;

    Tree() {
        if (const char* kept = std::getenv("TESSELWICK_BENCH_TREE")) {
            root = kept;
            keep = true;
            if (std::filesystem::exists(root)) return;
        } else {
            root = std::filesystem::temp_directory_path() / ("tesselwick-bench-" + std::to_string(getpid()));
        }
        makeTree(root);
    }
    ~Tree() {
        if (!keep) std::filesystem::remove_all(root);
    }
};

const Tree& tree() {
    static Tree instance;
    return instance;
}

void BM_ScanRecursive(benchmark::State& state) {
    SourceFolder folder{UUID::random(), tree().root.string(), std::nullopt, true};
    FolderScanner scanner{20000};
    LocalFileInfoReader reader;
    const int helpers =
        state.range(0) < 0 ? FolderScanner::defaultHelperThreads() : static_cast<int>(state.range(0));
    std::size_t files = 0;
    for (auto _ : state) {
        auto result = scanner.scan(folder, reader, helpers);
        files = result.files.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["helpers"] = helpers;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files));
}
// -1: the default count for this machine.
BENCHMARK(BM_ScanRecursive)
    ->ArgName("helpers")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", fastest);

// The reference: find listing every entry's size and modification time, its
// output thrown away.
void BM_FindReference(benchmark::State& state) {
    const std::string root = tree().root.string();
    std::vector<std::string> arguments{"find", root, "-printf", "%s %T@\n"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "find", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("find could not be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("find failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_FindReference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", fastest);

// Prints as usual, then each scan's best time against find's best.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                best_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto find = best_.find("BM_FindReference/repeats:" + std::to_string(kRepetitions) + "/real_time");
        if (find == best_.end()) return;
        std::printf("\nbest of %d, against find (%.2f ms):\n", kRepetitions, find->second);
        for (const auto& [name, milliseconds] : best_) {
            if (name == find->first) continue;
            std::printf("  %-50s %8.2f ms  scan/find %.2f\n", name.c_str(), milliseconds,
                        milliseconds / find->second);
        }
    }

private:
    std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
