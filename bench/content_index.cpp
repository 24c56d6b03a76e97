// Content search answered from the content index, on a board of 3,000 notes,
// 80 PDFs of 150 pages of 400 words, 20 DOCX and 20 ODT of 300 paragraphs:
// a word on one PDF's last page, one at the end of one DOCX, one in no file
// (target: at most 50 ms median each). Beside them, the walk that reads
// every file per search, and `grep -rlF` over the same text already
// extracted to files. The tree, its extracted text and the index are made
// once and kept in the temporary folder.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

const fs::path kRoot = fs::temp_directory_path() / "tesselwick-bench-content-index";
const fs::path kBoard = kRoot / "board";
const fs::path kExtracted = kRoot / "extracted";
const fs::path kIndex = kRoot / "ContentIndex.sqlite";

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

// The board, its text in files of their own, and the index built from that text.
void makeTree() {
    if (fs::exists(kRoot / "complete")) return;
    fs::remove_all(kRoot);
    SeededGenerator random(11);
    ContentIndex index(kIndex.string(), nullptr);
    auto keep = [&](const fs::path& file, const std::string& text) {
        const fs::path relative = fs::relative(file, kBoard);
        writeText(kExtracted / (relative.string() + ".txt"), text);
        index.store(file.string(), *ContentIndex::Stamp::of(file.string()), text);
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
    makeTree();
    const Query& query = kQueries[state.range(0)];
    auto loop = std::make_shared<ManualLoop>(Date{0});
    auto workers = std::make_shared<ManualWorkers>();
    auto index = std::make_shared<ContentIndex>(kIndex.string(), nullptr);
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
    makeTree();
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
    makeTree();
    const Query& query = kQueries[state.range(0)];
    const std::string command = "grep -rlF " + std::string(query.word) + " " + kExtracted.string() + " > /dev/null";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status != 0 && status != 256) state.SkipWithError("grep failed");
    }
    state.SetLabel(query.word);
}
BENCHMARK(grepExtractedText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
