// Merging 50 generated PDFs of ten text pages each through the dispatcher,
// against `qpdf --empty --pages … -- out.pdf` on the same files. The "ratio"
// counter is our time over qpdf's; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "VarnelCore/ConversionEngine.h"
#include "VarnelCore/LocalProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each run merges 50 files of 10 pages, so both tools produce 500 pages from the same inputs.
constexpr int kDocuments = 50;
constexpr int kPagesEach = 10;
constexpr int kLinesPerPage = 40;

// Writes one PDF of numbered text lines, so no two pages carry the same text, and returns its path
// once the file is complete.
std::filesystem::path writeDocument(const std::filesystem::path& folder, int number) {
    auto path = folder / ("document-" + std::to_string(number) + ".pdf");
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (int page = 0; page < kPagesEach; ++page) {
        for (int line = 0; line < kLinesPerPage; ++line) {
            std::string text = "Document " + std::to_string(number) + ", page " + std::to_string(page + 1) + ", line " +
                               std::to_string(line + 1) + ": the quick brown fox jumps over the lazy dog.";
            // Baselines run from 60 to 60 + 39 * 18 = 762 points, which keeps all 40 lines on the
            // 842-point page.
            cairo_move_to(cr, 48, 60 + line * 18);
            cairo_show_text(cr, text.c_str());
        }
        // Ends the page and starts a blank one; without it the text of all ten pages would be
        // drawn over a single page.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing the surface writes out the rest of the PDF, so the merge can read it as soon as
    // the path is returned.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return path;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void BM_MergePDFAgainstQpdf(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so folder may only be taken from it
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "in");
    varnel::ConversionRequest request;
    request.options.tool = varnel::FileTool::mergePDF;
    request.options.format = "pdf";
    request.destination = folder / "ours";
    std::vector<std::string> qpdfArguments{"--empty", "--pages"};
    for (int n = 1; n <= kDocuments; ++n) {
        request.inputs.push_back(writeDocument(folder / "in", n));
        qpdfArguments.push_back(request.inputs.back().string());
    }
    // The "--" closes the page list that "--pages" opened; the argument after it is the output
    // file.
    qpdfArguments.insert(qpdfArguments.end(), {"--", (folder / "qpdf.pdf").string()});
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        varnel::JobControl control;
        auto start = Clock::now();
        varnel::ConversionEngine::run(request, control, {});
        auto middle = Clock::now();
        varnel::LocalProcess::run("/usr/bin/qpdf", qpdfArguments, std::nullopt, control);
        auto end = Clock::now();
        ours += seconds(middle - start);
        reference += seconds(end - middle);
        // Only our merge counts as the iteration's time; the qpdf run goes into the counters
        // alone.
        state.SetIterationTime(seconds(middle - start));
        // Both outputs go after the last clock reading, so deleting them is untimed and the next
        // round starts without them.
        std::filesystem::remove_all(folder / "ours");
        std::filesystem::remove(folder / "qpdf.pdf");
    }
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["qpdf_s"] = reference / static_cast<double>(state.iterations());
    // Dividing the totals equals dividing the averages: 3.0 s against 2.5 s gives 1.2.
    state.counters["ratio"] = ours / reference;
    std::filesystem::remove_all(folder);
}
// Manual time makes the library use the value from SetIterationTime, and the fixed count gives
// five rounds however long each takes.
BENCHMARK(BM_MergePDFAgainstQpdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
