// Content search answered from the content index, on a board of 3,000 notes,
// 80 PDFs of 150 pages of 400 words, 20 DOCX and 20 ODT of 300 paragraphs:
// a word on one PDF's last page, one at the end of one DOCX, one in no file
// (target: at most 50 ms median each). Beside them, the walk that reads
// every file per search, and `grep -rlF` over the same text already
// extracted to files. Then the index's own query: those words and longer
// needles (1 KB, 64 KB, 48 and 20 bytes of one PDF's text) on the board, and on
// the board with one and nine more copies of its files holding other words (the
// growth), alone and from eight threads at once; the index's size against
// the text it holds, and what its check at open costs. The tree, its
// extracted text and the indexes are made once and kept in the temporary
// folder; TESSELWICK_BENCH_INDEX_TAG names the index files, so that builds
// whose index files differ can share the tree.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Map/SeededGenerator.h"
#include "Platform/ContentIndex.h"
#include "Platform/ContentIndexer.h"
#include "Platform/IndexedContentSearch.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/WalkingContentSearch.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Support/ProgramPaths.h"

namespace {

using namespace tesselwick;
namespace fs = std::filesystem;

constexpr int kNotes = 3000;
constexpr int kPDFs = 80;
constexpr int kPages = 150;
constexpr int kWordsPerPage = 400;
constexpr int kDocuments = 20;  // of each kind
constexpr int kParagraphs = 300;

// The random words use no q, x or z, so no file holds these by chance.
constexpr const char* kLastPageWord = "quixazoril";
constexpr const char* kDocumentEndWord = "zaxquillon";
constexpr const char* kNowhereWord = "xoqzumbrel";
constexpr int kWordPDF = 37;
constexpr int kWordDocument = 11;

const fs::path kRoot = fs::temp_directory_path() / "tesselwick-bench-content-index-2";
const fs::path kBoard = kRoot / "board";
const fs::path kExtracted = kRoot / "extracted";

// The index of the board with copies - 1 more copies of its files beside it.
fs::path indexPath(int copies) {
    const char* tag = std::getenv("TESSELWICK_BENCH_INDEX_TAG");
    return kRoot / (std::string(tag && *tag ? tag : "index") + "-" + std::to_string(copies) + ".sqlite");
}

std::string randomWord(SeededGenerator& random) {
    static const char letters[] = "abcdefghijklmnoprstuvwy";
    std::string word;
    const auto length = 3 + random.next(7);
    for (std::uint64_t i = 0; i < length; ++i) word += letters[random.next(sizeof letters - 1)];
    return word;
}

std::string words(SeededGenerator& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + randomWord(random);
    return text;
}

// One page's words, ten to a line, drawn as real text.
void drawPage(cairo_t* context, const std::string& text) {
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, 7);
    double y = 20;
    std::size_t start = 0;
    int inLine = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        if (++inLine == 10 || i == text.size()) {
            cairo_move_to(context, 20, y);
            cairo_show_text(context, text.substr(start, i - start).c_str());
            y += 9;
            start = i + 1;
            inLine = 0;
        }
    }
    cairo_show_page(context);
}

void writePDF(const fs::path& path, const std::vector<std::string>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 600, 400);
    cairo_t* context = cairo_create(surface);
    for (const std::string& page : pages) drawPage(context, page);
    cairo_destroy(context);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

std::string xmlParagraphs(const std::vector<std::string>& paragraphs, const char* open, const char* close) {
    std::string xml;
    for (const std::string& paragraph : paragraphs) xml += open + paragraph + close;
    return xml;
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The board and its text in files of their own.
void makeBoard() {
    if (fs::exists(kRoot / "complete")) return;
    fs::remove_all(kRoot);
    SeededGenerator random(11);
    auto keep = [&](const fs::path& file, const std::string& text) {
        const fs::path relative = fs::relative(file, kBoard);
        writeText(kExtracted / (relative.string() + ".txt"), text);
    };
    for (int n = 0; n < kNotes; ++n) {
        const fs::path note = kBoard / ("notes " + std::to_string(n % 30)) / ("note-" + std::to_string(n) + ".txt");
        const std::string text = words(random, 80) + "\n";
        writeText(note, text);
        keep(note, text);
    }
    fs::create_directories(kBoard / "papers");
    for (int n = 0; n < kPDFs; ++n) {
        std::vector<std::string> pages;
        for (int p = 0; p < kPages; ++p) pages.push_back(words(random, kWordsPerPage));
        if (n == kWordPDF) pages.back() += std::string(" ") + kLastPageWord;
        const fs::path pdf = kBoard / "papers" / ("paper-" + std::to_string(n) + ".pdf");
        writePDF(pdf, pages);
        std::string text;
        for (const std::string& page : pages) text += page + "\n";
        keep(pdf, text);
    }
    fs::create_directories(kBoard / "letters");
    for (int n = 0; n < 2 * kDocuments; ++n) {
        std::vector<std::string> paragraphs;
        for (int p = 0; p < kParagraphs; ++p) paragraphs.push_back(words(random, 20));
        if (n == kWordDocument) paragraphs.back() += std::string(" ") + kDocumentEndWord;
        std::string text;
        for (const std::string& paragraph : paragraphs) text += paragraph + "\n";
        const bool word = n < kDocuments;
        const fs::path file = kBoard / "letters" / ("letter-" + std::to_string(n) + (word ? ".docx" : ".odt"));
        if (word) {
            testing::writeZip(file.string(), {{"word/document.xml",
                                               "<w:document><w:body>" +
                                                   xmlParagraphs(paragraphs, "<w:p><w:r><w:t>", "</w:t></w:r></w:p>") +
                                                   "</w:body></w:document>"}});
        } else {
            testing::writeZip(file.string(), {{"content.xml", "<office:text>" +
                                                                  xmlParagraphs(paragraphs, "<text:p>", "</text:p>") +
                                                                  "</office:text>"}});
        }
        keep(file, text);
    }
    std::ofstream(kRoot / "complete") << "made\n";
}

// The board's files with their extracted text: relative path, text.
template <typename Each>
void forEachExtracted(Each each) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kExtracted)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, kExtracted).string();
        each(relative.substr(0, relative.size() - 4), readText(file));
    }
}

// The board's index, with copies - 1 more copies of every file: the same
// paths under "copy-N" folders, the same lengths, other random words.
fs::path makeIndex(int copies) {
    makeBoard();
    const fs::path path = indexPath(copies);
    const fs::path done = path.string() + ".complete";
    if (fs::exists(done)) return path;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    ContentIndex index(path.string(), nullptr);
    forEachExtracted([&](const std::string& relative, const std::string& text) {
        const fs::path file = kBoard / relative;
        const ContentIndex::Stamp stamp = *ContentIndex::Stamp::of(file.string());
        index.store(file.string(), stamp, text);
        for (int copy = 1; copy < copies; ++copy) {
            SeededGenerator random(static_cast<std::uint64_t>(copy) * 7919 + text.size());
            std::string other;
            while (other.size() < text.size()) other += randomWord(random) + (random.next(12) ? " " : "\n");
            index.store((kBoard / ("copy-" + std::to_string(copy)) / relative).string(), stamp, other);
        }
    });
    std::ofstream(done) << "made\n";
    return path;
}

std::shared_ptr<ContentIndex> openIndex(int copies) {
    static std::mutex lock;
    static std::map<int, std::shared_ptr<ContentIndex>> open;
    std::lock_guard guard(lock);
    auto& index = open[copies];
    if (!index) {
        index = std::make_shared<ContentIndex>(makeIndex(copies).string(), nullptr);
        index->isWorking();  // opened, and checked, before any timing
    }
    return index;
}

struct Query {
    const char* word;
    std::size_t hits;
};
const Query kQueries[] = {{kLastPageWord, 1}, {kDocumentEndWord, 1}, {kNowhereWord, 0}};

std::shared_ptr<HelperSignalSources> helper() {
    static auto sources = std::make_shared<HelperSignalSources>(
        testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 1);
    return sources;
}

// Through the content search the app makes, its worker and main loop run in place.
void indexedSearch(benchmark::State& state) {
    const Query& query = kQueries[state.range(0)];
    auto loop = std::make_shared<ManualLoop>(Date{0});
    auto workers = std::make_shared<ManualWorkers>();
    auto index = openIndex(1);
    IndexedContentSearch search(loop, workers,
                                std::make_shared<ContentIndexer>(std::make_shared<ContentReader>(index, helper())));
    for (auto _ : state) {
        std::vector<std::string> found;
        search.run(query.word, {kBoard.string()}, [&](std::vector<std::string> paths) { found = std::move(paths); });
        workers->runAll();
        loop->runPending();
        if (found.size() != query.hits) state.SkipWithError("wrong hit count");
    }
    state.SetLabel(query.word);
}
BENCHMARK(indexedSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Today's walk: every note read and every document decoded, per search.
void walkingSearch(benchmark::State& state) {
    makeBoard();
    const Query& query = kQueries[state.range(0)];
    CancelFlag flag;
    for (auto _ : state) {
        auto found = WalkingContentSearch::walk(query.word, {kBoard.string()}, helper().get(), flag);
        if (found.size() != query.hits) state.SkipWithError("wrong hit count");
    }
    state.SetLabel(query.word);
}
BENCHMARK(walkingSearch)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond);

void grepExtractedText(benchmark::State& state) {
    makeBoard();
    const Query& query = kQueries[state.range(0)];
    const std::string command = "grep -rlF " + std::string(query.word) + " " + kExtracted.string() + " > /dev/null";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status != 0 && status != 256) state.SkipWithError("grep failed");
    }
    state.SetLabel(query.word);
}
BENCHMARK(grepExtractedText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The short words, then the end of the PDF that holds the last-page word:
// 1 KB and 64 KB of it, and a sentence's 48 bytes; then 48 and 20 bytes from
// its middle, where every trigram is common.
std::string needle(int which) {
    if (which < 3) return kQueries[which].word;
    static const std::string text =
        readText(kExtracted / "papers" / ("paper-" + std::to_string(kWordPDF) + ".pdf.txt"));
    constexpr std::size_t kLengths[] = {1024, 64 * 1024, 48, 48, 20};
    const std::size_t length = kLengths[which - 3];
    return which < 6 ? text.substr(text.size() - 1 - length, length) : text.substr(text.size() / 2, length);
}
std::size_t hitsOf(int which) { return which < 3 ? kQueries[which].hits : 1; }

// The index's own query on the whole board: range(0) the needle, range(1)
// the copies of the board's files in the index.
void indexFind(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    auto index = openIndex(static_cast<int>(state.range(1)));
    const std::string text = needle(which);
    const CancelFlag flag;
    for (auto _ : state) {
        auto hits = index->find(text, {kBoard.string()}, flag);
        if (!hits || hits->size() != hitsOf(which)) state.SkipWithError("wrong hits");
    }
    state.SetLabel(which < 3 ? text : std::to_string(text.size()) + " bytes");
}
BENCHMARK(indexFind)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 10}})->Unit(benchmark::kMillisecond);

// Eight threads asking at once: the time is each one's.
void indexFindSideBySide(benchmark::State& state) {
    auto index = openIndex(1);
    const std::string text = needle(static_cast<int>(state.range(0)));
    const CancelFlag flag;
    for (auto _ : state) {
        auto hits = index->find(text, {kBoard.string()}, flag);
        if (!hits || hits->size() != hitsOf(static_cast<int>(state.range(0)))) state.SkipWithError("wrong hits");
    }
}
BENCHMARK(indexFindSideBySide)->Arg(0)->Arg(3)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the index file takes for the text it holds; the time is opening it,
// its check included.
void indexOpenAndSize(benchmark::State& state) {
    const fs::path path = makeIndex(1);
    std::uintmax_t text = 0;
    forEachExtracted([&](const std::string&, const std::string& each) { text += each.size(); });
    for (auto _ : state) {
        ContentIndex index(path.string(), nullptr);
        if (!index.isWorking()) state.SkipWithError("not working");
    }
    state.counters["files"] = 0;
    forEachExtracted([&](const std::string&, const std::string&) { state.counters["files"] += 1; });
    state.counters["textMB"] = static_cast<double>(text) / 1e6;
    state.counters["indexMB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["ratio"] = static_cast<double>(fs::file_size(path)) / static_cast<double>(text);
}
BENCHMARK(indexOpenAndSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
