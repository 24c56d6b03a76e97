// Searching 20,000 file names and paths, against a plain scan that case-folds
// every name per query; and building the index, against lowercasing alone.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <unicode/unistr.h>

#include "Foundation/TextOrder.h"
#include "Map/SeededGenerator.h"
#include "Search/SearchIndex.h"

namespace {

using namespace tesselwick;

constexpr int kFiles = 20000;

const std::array<const char*, 24> kWords{
    "Report", "invoice", "Budget", "meeting", "notes", "Project", "summary", "draft", "Photo", "holiday",
    "Résumé", "Café", "receipt", "contract", "plan", "Scan", "design", "mockup", "letter", "Tax",
    "backup", "export", "Übersicht", "recipe"};
const std::array<const char*, 8> kExtensions{".pdf", ".docx", ".jpg", ".png", ".txt", ".xlsx", ".key", ".zip"};
const std::array<const char*, 6> kFolders{"Documents", "Desktop", "Downloads", "Pictures", "Work/Clients", "Archive"};

// Names like "Report meeting 2021-07.pdf" or "myProject12.txt", always the same.
std::vector<FileRef> makeFiles() {
    SeededGenerator random(42);
    std::vector<FileRef> files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        std::string name = kWords[random.next(kWords.size())];
        name += random.next(2) == 0 ? " " : "";
        name += kWords[random.next(kWords.size())];
        name += " " + std::to_string(2000 + random.next(25)) + "-" + std::to_string(1 + random.next(12));
        name += kExtensions[random.next(kExtensions.size())];
        FileRef file;
        file.id = UUID::random();
        file.info.name = name;
        file.info.path = std::string("/home/me/") + kFolders[random.next(kFolders.size())] + "/" + name;
        files.push_back(std::move(file));
    }
    return files;
}

const std::vector<FileRef>& files() {
    static const std::vector<FileRef> generated = makeFiles();
    return generated;
}

const SearchIndex& index() {
    static const SearchIndex built(files(), {});
    return built;
}

const Calendar& calendar() {
    static const Calendar fixed("UTC", "en_US");
    return fixed;
}

std::string caseFolded(const std::string& text) {
    std::string folded;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
    return folded;
}

void searchIndex(benchmark::State& state, const char* query) {
    const SearchIndex& searched = index();
    for (auto _ : state) {
        benchmark::DoNotOptimize(searched.search(query, {}, 200, Date{0}, calendar()));
    }
}

void scanNames(benchmark::State& state, std::vector<std::string> words) {
    const std::vector<FileRef>& scanned = files();
    for (auto _ : state) {
        std::vector<UUID> found;
        for (const FileRef& file : scanned) {
            const std::string name = caseFolded(file.info.name);
            bool all = true;
            for (const std::string& word : words) all = all && name.find(word) != std::string::npos;
            if (all) found.push_back(file.id);
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_SearchOneWord(benchmark::State& state) { searchIndex(state, "report"); }
void BM_ScanOneWord(benchmark::State& state) { scanNames(state, {"report"}); }
void BM_SearchThreeWords(benchmark::State& state) { searchIndex(state, "report meeting 2021"); }
void BM_ScanThreeWords(benchmark::State& state) { scanNames(state, {"report", "meeting", "2021"}); }

void BM_BuildIndex(benchmark::State& state) {
    const std::vector<FileRef>& source = files();
    for (auto _ : state) benchmark::DoNotOptimize(SearchIndex(source, {}));
}

void BM_LowercaseNamesAndPaths(benchmark::State& state) {
    const std::vector<FileRef>& source = files();
    for (auto _ : state) {
        std::vector<std::string> texts;
        texts.reserve(2 * source.size());
        for (const FileRef& file : source) {
            texts.push_back(lowercased(file.info.name));
            texts.push_back(lowercased(file.info.path));
        }
        benchmark::DoNotOptimize(texts);
    }
}

}  // namespace

BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThreeWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanThreeWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowercaseNamesAndPaths)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
