// Scans a generated tree of 20,000 files, reading every file's attributes.
// Set TESSELWICK_BENCH_TREE to a folder to keep the tree there (for comparing
// with `find DIR -printf '%s %T@\n'` on the same files); otherwise it is made
// in a temporary folder and removed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/FolderScanner.h"
#include "Platform/LocalFileInfoReader.h"

using namespace tesselwick;

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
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
    std::size_t files = 0;
    for (auto _ : state) {
        auto result = scanner.scan(folder, reader);
        files = result.files.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["files"] = static_cast<double>(files);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files));
}
BENCHMARK(BM_ScanRecursive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
