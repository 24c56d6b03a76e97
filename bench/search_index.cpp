// Searching 2,000 to 100,000 file names and paths, against plain scans of the
// names (case-folded per query, and folded once beforehand); and building the
// index, against lowercasing alone.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <unicode/unistr.h>

#include "Foundation/TextOrder.h"
#include "Map/SeededGenerator.h"
#include "Search/SearchIndex.h"

namespace {

using namespace tesselwick;

// Generates file names and paths from a fixed seed, keeps one board per size, and runs every
// benchmark over those boards. Searches go through the index, through a scan that folds each name
// as it goes, and through a scan of names folded beforehand, so the costs of folding and of
// matching can be told apart. A board is made by the first benchmark that asks for its size,
// before that benchmark's timed loop begins.
const std::array<const char*, 24> kWords{
    "Report", "invoice", "Budget", "meeting", "notes", "Project", "summary", "draft", "Photo", "holiday",
    "Résumé", "Café", "receipt", "contract", "plan", "Scan", "design", "mockup", "letter", "Tax",
    "backup", "export", "Übersicht", "recipe"};
const std::array<const char*, 8> kExtensions{".pdf", ".docx", ".jpg", ".png", ".txt", ".xlsx", ".key", ".zip"};
const std::array<const char*, 6> kFolders{"Documents", "Desktop", "Downloads", "Pictures", "Work/Clients", "Archive"};

// Uses ICU's full case folding, which goes beyond lowercasing: "Résumé" becomes "résumé" with its
// accents kept, and "ß" becomes "ss". toUTF8String appends, so the result has to start empty.
std::string caseFolded(const std::string& text) {
    std::string folded;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(folded);
    return folded;
}

// Names like "Report meeting 2021-07.pdf" or "myProject12.txt", always the same.
std::vector<FileRef> makeFiles(int count) {
    // Every draw advances the one generator, so adding, removing or moving a draw below changes
    // all the names after it and makes results incomparable with earlier runs.
    SeededGenerator random(42);
    std::vector<FileRef> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string name = kWords[random.next(kWords.size())];
        // About half the names run their two words together, as in "Reportmeeting", so a query
        // word may start inside a longer one.
        name += random.next(2) == 0 ? " " : "";
        name += kWords[random.next(kWords.size())];
        // Years run from 2000 to 2024 and months from 1 to 12 without a leading zero, so July 2021
        // reads "2021-7".
        name += " " + std::to_string(2000 + random.next(25)) + "-" + std::to_string(1 + random.next(12));
        name += kExtensions[random.next(kExtensions.size())];
        FileRef file;
        file.id = UUID::random();
        file.info.name = name;
        // The path ends in the name, so whatever matches the name also occurs in the path.
        file.info.path = std::string("/home/me/") + kFolders[random.next(kFolders.size())] + "/" + name;
        files.push_back(std::move(file));
    }
    return files;
}

// One generated board per size, with its index and its names folded once.
struct Board {
    std::vector<FileRef> files;
    SearchIndex index;
    std::vector<std::string> foldedNames;

    // The index is built from the member files, which is declared first and therefore ready. The
    // folded names keep the order of files, and scanFoldedNames relies on that to turn a position
    // into an id.
    explicit Board(int count) : files(makeFiles(count)), index(files, {}) {
        foldedNames.reserve(files.size());
        for (const FileRef& file : files) foldedNames.push_back(caseFolded(file.info.name));
    }
};

// Returns the board for the benchmark's argument, building it on first use and keeping it until
// the program ends. References handed out stay valid, since map entries do not move.
const Board& board(benchmark::State& state) {
    static std::map<int, std::unique_ptr<Board>> boards;
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<Board>& built = boards[count];
    if (!built) built = std::make_unique<Board>(count);
    return *built;
}

// A fixed time zone and locale keep the searches independent of the machine's settings.
const Calendar& calendar() {
    static const Calendar fixed("UTC", "en_US");
    return fixed;
}

void searchIndex(benchmark::State& state, const char* query) {
    const SearchIndex& searched = board(state).index;
    for (auto _ : state) {
        benchmark::DoNotOptimize(searched.search(query, {}, 200, Date{0}, calendar()));
    }
}

// True when every word occurs somewhere in the name, in any order and also inside longer words.
// The comparison is by bytes, so name and words must be folded alike beforehand. An empty list of
// words matches every name.
bool containsAll(const std::string& name, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (name.find(word) == std::string::npos) return false;
    }
    return true;
}

void scanNames(benchmark::State& state, const std::vector<std::string>& words) {
    const std::vector<FileRef>& scanned = board(state).files;
    for (auto _ : state) {
        std::vector<UUID> found;
        for (const FileRef& file : scanned) {
            // Folding happens inside the timed loop, once per name and query; the words are passed
            // in lower case already.
            if (containsAll(caseFolded(file.info.name), words)) found.push_back(file.id);
        }
        benchmark::DoNotOptimize(found);
    }
}

// The floor a name query is held to: the substring test alone over names already folded.
void scanFoldedNames(benchmark::State& state, const std::vector<std::string>& words) {
    const Board& scanned = board(state);
    for (auto _ : state) {
        std::vector<UUID> found;
        for (std::size_t i = 0; i < scanned.foldedNames.size(); ++i) {
            // The same position serves both lists, so only the substring test and the copying of
            // ids are timed.
            if (containsAll(scanned.foldedNames[i], words)) found.push_back(scanned.files[i].id);
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_SearchOneWord(benchmark::State& state) { searchIndex(state, "report"); }
void BM_ScanOneWord(benchmark::State& state) { scanNames(state, {"report"}); }
void BM_ScanFoldedOneWord(benchmark::State& state) { scanFoldedNames(state, {"report"}); }
// Nearly every name holds the letter, so every entry is scored and ranked.
void BM_SearchOneLetter(benchmark::State& state) { searchIndex(state, "e"); }
void BM_SearchThreeWords(benchmark::State& state) { searchIndex(state, "report meeting 2021"); }
void BM_ScanThreeWords(benchmark::State& state) { scanNames(state, {"report", "meeting", "2021"}); }
void BM_ScanFoldedThreeWords(benchmark::State& state) { scanFoldedNames(state, {"report", "meeting", "2021"}); }

void BM_BuildIndex(benchmark::State& state) {
    const std::vector<FileRef>& source = board(state).files;
    // The temporary index is destroyed within the iteration, so its release is timed along with
    // its construction.
    for (auto _ : state) benchmark::DoNotOptimize(SearchIndex(source, {}));
}

void BM_LowercaseNamesAndPaths(benchmark::State& state) {
    const std::vector<FileRef>& source = board(state).files;
    for (auto _ : state) {
        std::vector<std::string> texts;
        // Two strings per file, reserved at once so that regrowing the vector does not blur the
        // cost of lowercasing.
        texts.reserve(2 * source.size());
        for (const FileRef& file : source) {
            texts.push_back(lowercased(file.info.name));
            texts.push_back(lowercased(file.info.path));
        }
        benchmark::DoNotOptimize(texts);
    }
}

void boardSizes(benchmark::internal::Benchmark* bench) {
    // The argument is the number of files, which board() reads as state.range(0).
    bench->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_SearchOneWord)->Apply(boardSizes);
BENCHMARK(BM_ScanOneWord)->Apply(boardSizes);
BENCHMARK(BM_ScanFoldedOneWord)->Apply(boardSizes);
BENCHMARK(BM_SearchOneLetter)->Apply(boardSizes);
BENCHMARK(BM_SearchThreeWords)->Apply(boardSizes);
BENCHMARK(BM_ScanThreeWords)->Apply(boardSizes);
BENCHMARK(BM_ScanFoldedThreeWords)->Apply(boardSizes);
BENCHMARK(BM_BuildIndex)->Apply(boardSizes);
BENCHMARK(BM_LowercaseNamesAndPaths)->Apply(boardSizes);

BENCHMARK_MAIN();
