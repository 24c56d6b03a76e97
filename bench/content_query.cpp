// What a content query costs as the board grows: the same queries on a tree
// of notes at 1x and 10x its files, once the index holds them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Map/SeededGenerator.h"
#include "Platform/ContentIndexer.h"
#include "Platform/IndexedContentSearch.h"
#include "Runtime/CancelFlag.h"

using namespace tesselwick;
namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::temp_directory_path() / "tesselwick-bench-content-query";
constexpr int kNotes = 3000;
constexpr const char* kRareWord = "quixazoril";
constexpr const char* kNowhereWord = "xoqzumbrel";

std::string words(SeededGenerator& random, int count) {
    static const char* const kWords[] = {"river", "stone", "lantern", "harbour", "meadow", "copper", "willow",
                                         "thunder", "saffron", "orchard", "quiet", "market", "velvet", "signal"};
    std::string text;
    for (int n = 0; n < count; ++n) text.append(kWords[random.next() % std::size(kWords)]).append(" ");
    return text;
}

fs::path boardOf(int scale) { return kRoot / ("board-" + std::to_string(scale)); }

// The notes of one scale, and an index that holds them all.
std::shared_ptr<ContentIndexer> indexedTree(int scale) {
    const fs::path board = boardOf(scale);
    const fs::path index = kRoot / ("index-" + std::to_string(scale) + ".sqlite");
    const bool made = fs::exists(board / "complete");
    auto indexer = std::make_shared<ContentIndexer>(
        std::make_shared<ContentReader>(std::make_shared<ContentIndex>(index.string(), nullptr), nullptr));
    if (made) return indexer;
    fs::remove_all(board);
    fs::remove(index);
    SeededGenerator random(7);
    std::vector<std::string> paths;
    for (int n = 0; n < kNotes * scale; ++n) {
        const fs::path note = board / ("notes " + std::to_string(n % (30 * scale))) / ("note-" + std::to_string(n) + ".txt");
        fs::create_directories(note.parent_path());
        std::ofstream(note) << words(random, 80) << (n == kNotes / 2 ? kRareWord : "") << "\n";
        paths.push_back(note.string());
    }
    indexer->update(paths, CancelFlag());
    std::ofstream(board / "complete") << "made\n";
    return indexer;
}

// A word in one note, in none, and in nearly every note (the answer is cut at 500).
void indexedQuery(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    struct Case {
        const char* word;
        std::size_t hits;
        const char* label;
    };
    static const Case kCases[] = {{kRareWord, 1, "one hit"}, {kNowhereWord, 0, "no hit"}, {"harbour", 500, "500 hits"}};
    const Case& query = kCases[state.range(1)];
    auto indexer = indexedTree(scale);
    // Opening the index checks its whole structure once: not part of a query.
    indexer->reader().index().isWorking();
    CancelFlag flag;
    for (auto _ : state) {
        auto found = IndexedContentSearch::search(query.word, {boardOf(scale).string()}, *indexer, flag);
        if (found.size() != query.hits) state.SkipWithError("wrong hit count");
    }
    state.SetLabel(std::to_string(scale * kNotes) + " notes, " + query.label);
}
BENCHMARK(indexedQuery)->ArgsProduct({{1, 10}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Filling a fresh index with the 3,000 notes from the board's reading threads,
// as a first reading of the board does.
void fillIndex(benchmark::State& state) {
    indexedTree(1);
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(boardOf(1)))
        if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
    const fs::path index = kRoot / "fill.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(index.string() + suffix);
        auto indexer = std::make_shared<ContentIndexer>(
            std::make_shared<ContentReader>(std::make_shared<ContentIndex>(index.string(), nullptr), nullptr));
        state.ResumeTiming();
        indexer->update(paths, CancelFlag());
    }
    state.SetLabel(std::to_string(paths.size()) + " notes");
}
BENCHMARK(fillIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
