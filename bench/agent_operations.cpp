// The agents' meaning search on a board of 20,000 files read for meaning,
// against a bare SemanticIndex search of the same vector (target: at most
// 1.2×); and a 200-step conversion job whose engine copies a 1 KB file,
// against the same copies and FileInfo reads in a plain loop (target: at
// most 1.5×).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "BoardBenchSupport.h"
#include "Map/SentenceEmbedder.h"
#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace {

using namespace tesselwick;


using bench::NoContentSearch;
using bench::TableReader;

// mkdtemp writes the final name over the six X's, so the pattern has to be a writable local
// string; the returned path is built from it before the string goes away.
std::filesystem::path temporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

BoardRecord benchRecord() {
    BoardRecord record;
    record.id = UUID::random();
    record.name = "Bench";
    return record;
}

// Alternates between the two until no worker job is left. The loop goes first because its
// callbacks may queue jobs, and again after each runAll because finished jobs may post results
// that queue more. The clock is not moved here, so delayed callbacks need an advance before the
// drain.
void drain(ManualLoop& loop, ManualWorkers& workers) {
    loop.runPending();
    while (workers.pending() > 0) {
        workers.runAll();
        loop.runPending();
    }
}

// 20,000 loose cards, every one read for meaning (hashed words of its name).
struct MeaningBoard {
    static constexpr int kCards = 20000;
    // Members are initialised in the order they are declared, so the folder has to stay above the
    // store that opens its database inside it.
    std::filesystem::path folder = temporaryFolder();
    std::shared_ptr<BoardStore> store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{760000000});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<BoardController> controller;

    MeaningBoard() {
        BoardRecord record = benchRecord();
        auto reader = std::make_shared<TableReader>();
        std::vector<CanvasItem> cards = bench::generatedFiles(kCards, 3, *reader);
        // The record and its cards go into the store before the controller is made, because make
        // is given only the record and the store to find them by.
        store->save(record);
        store->saveItems(record.id, cards, {});
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.calendar = Calendar("UTC", "en_US");
        services.fileInfoReader = reader;
        services.contentSearch = [] { return std::make_unique<NoContentSearch>(); };
        // Embeds the file name without its last extension: "notes.final.txt" becomes
        // "notes.final", and a name without a dot is used whole, since rfind then returns npos.
        services.meaningReader = [](const MapOrganizer& organizer, const std::vector<FileRef>& batch,
                                    const MapOrganizer::IsCancelled&) {
            MapOrganizer::Analysis analysis;
            for (const FileRef& ref : batch) {
                auto vector = organizer.builder.queryEmbedding(ref.info.name.substr(0, ref.info.name.rfind('.')));
                // A name that yields no vector gets neither a point nor a meaning entry, so both
                // hold the same files.
                if (!vector) continue;
                analysis.points.push_back({ref.id, *vector, {}, ref.info.category});
                analysis.meaning[ref.id] = *vector;
            }
            return std::optional(std::move(analysis));
        };
        controller = BoardController::make(record, store, services);
        loop->advance(1);  // the index rebuild, then every meaning batch
        // Finishes the indexing during setup; otherwise the first timed search would pay for it.
        drain(*loop, *workers);
    }
    ~MeaningBoard() {
        // The controller was given the store as well, so it goes first; the database should be
        // released before its folder is deleted.
        controller.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

// Built on first use and kept until exit. The library may call a benchmark function several times
// to settle the iteration count, and both meaning benchmarks share this one costly board.
MeaningBoard& meaningBoard() {
    static MeaningBoard shared;
    return shared;
}

constexpr const char* kQuery = "budget meeting notes";

// Measures the agents' search from the request to the end of the drain. agentSearch answers
// through a callback, so the drain belongs inside the timed part: without it the hits might not
// have arrived yet.
void agentSearchByMeaning(benchmark::State& state) {
    MeaningBoard& board = meaningBoard();
    // The bare search of the same vector runs in every round too, untimed, so
    // the ratio holds however busy the machine is.
    const FeatureBuilder builder(SentenceEmbedder::make("en"));
    const std::vector<float> query = *builder.queryEmbedding(kQuery);
    const SemanticIndex index = board.controller->semantic();
    using Clock = std::chrono::steady_clock;
    // Separate sums are needed because the benchmark's own timer covers just the agents' half of
    // each round.
    Clock::duration agent{}, bare{};
    std::size_t found = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bool answered = false;
        board.controller->agentSearch(kQuery, {BoardController::AgentMatch::meaning}, std::nullopt, 20,
                                      [&](std::vector<std::pair<UUID, BoardController::AgentMatch>> hits) {
                                          found = hits.size();
                                          answered = true;
                                      });
        drain(*board.loop, *board.workers);
        benchmark::DoNotOptimize(answered);
        const auto middle = Clock::now();
        state.PauseTiming();
        // Same arguments as in bareSemanticSearch; change them together, or the ratio and the
        // stand-alone figure no longer describe the same search.
        auto hits = index.search(query, 30, 0.36f, 0.75f);
        benchmark::DoNotOptimize(hits.data());
        bare += Clock::now() - middle;
        agent += middle - start;
        state.ResumeTiming();
    }
    // Holds the last round's count, as the callback overwrites it. A zero here means the timing
    // describes a search that found nothing.
    state.counters["hits"] = double(found);
    // Ratio of the summed times, not a mean of per-round ratios: 1.2 s for the agents against 1.0
    // s bare gives 1.2.
    state.counters["vsBare"] = std::chrono::duration<double>(agent).count() / std::chrono::duration<double>(bare).count();
}
BENCHMARK(agentSearchByMeaning)->Unit(benchmark::kMillisecond);

void bareSemanticSearch(benchmark::State& state) {
    MeaningBoard& board = meaningBoard();
    const FeatureBuilder builder(SentenceEmbedder::make("en"));
    const std::vector<float> query = *builder.queryEmbedding(kQuery);
    // A copy made at once lies in memory as the agents' shared copy does.
    const SemanticIndex index = board.controller->semantic();
    for (auto _ : state) {
        auto hits = index.search(query, 30, 0.36f, 0.75f);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(bareSemanticSearch)->Unit(benchmark::kMillisecond);

// 200 loose 1 KB files in a row; each job converts all of them.
struct ConversionBoard {
    static constexpr int kFiles = 200;
    std::filesystem::path folder = temporaryFolder();
    std::filesystem::path out = folder / "out";
    std::shared_ptr<BoardStore> store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{760000000});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    BoardRecord record = benchRecord();
    std::vector<UUID> ids;
    std::vector<std::filesystem::path> inputs;

    ConversionBoard() {
        std::filesystem::create_directories(folder / "in");
        std::vector<CanvasItem> cards;
        const std::string kilobyte(1024, 'x');
        for (int i = 0; i < kFiles; ++i) {
            std::filesystem::path path = folder / "in" / ("file " + std::to_string(i) + ".txt");
            // The unnamed stream closes at the end of this statement, so the file is complete on
            // disk before anything copies it.
            std::ofstream(path) << kilobyte;
            inputs.push_back(path);
            // Twenty cards to a row, with i / 20 as integer division: card 45 lands in column 5 of
            // row 2, at (2200, 936). No source folder is passed, which leaves the card loose.
            cards.push_back(CanvasItem::file(path.string(), Point{double(i % 20) * 440, double(i / 20) * 468},
                                             Size{200, 214}, std::uint64_t(i), std::nullopt));
            ids.push_back(cards.back().id);
        }
        store->save(record);
        store->saveItems(record.id, cards, {});
    }
    ~ConversionBoard() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
    // Has to run before each set of copies, because copy_file throws when its output already
    // exists. remove_all accepts a missing folder, so the first call works too.
    void clearOutputs() {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
    }
    // Used by the job's engine and by the plain loops alike, so the file work is identical on both
    // sides. "file 7.txt" becomes "file 7.md"; the inputs' distinct stems keep the outputs from
    // colliding.
    static std::filesystem::path copy(const std::filesystem::path& input, const std::filesystem::path& folder) {
        std::filesystem::path output = folder / (input.stem().string() + ".md");
        std::filesystem::copy_file(input, output);
        return output;
    }
    std::shared_ptr<BoardController> open() {
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.calendar = Calendar("UTC", "en_US");
        services.contentSearch = [] { return std::make_unique<NoContentSearch>(); };
        // Converts the first input of a request and returns one output, so a job over many files
        // relies on one request per file. The destination must be set; conversionJob passes the
        // out folder to run.
        services.conversion = [](const varnel::ConversionRequest& request, varnel::JobControl& control,
                                 const std::function<void(double)>& progress) {
            control.check();
            progress(0.5);
            return std::vector<std::filesystem::path>{copy(request.inputs.front(), *request.destination)};
        };
        auto controller = BoardController::make(record, store, services);
        // Work queued by opening the board is finished here, before the caller starts its clock.
        drain(*loop, *workers);
        return controller;
    }
};

ConversionBoard& conversionBoard() {
    static ConversionBoard shared;
    return shared;
}

// Each round opens a new controller on emptied outputs, times one job over all 200 cards, then
// times the plain loop on the same inputs. Only the job counts towards the benchmark's own time.
void conversionJob(benchmark::State& state) {
    ConversionBoard& board = conversionBoard();
    FileAction action;
    action.format = "md";
    action.title = "MD";
    const LocalFileInfoReader reader;
    // The plain copies and reads run in every round too, untimed, for a ratio
    // that holds however busy the machine is.
    using Clock = std::chrono::steady_clock;
    Clock::duration job{}, plain{};
    for (auto _ : state) {
        state.PauseTiming();
        board.clearOutputs();
        auto controller = board.open();
        state.ResumeTiming();
        const auto start = Clock::now();
        controller->run(action, board.ids, board.out.string());
        drain(*board.loop, *board.workers);
        job += Clock::now() - start;
        state.PauseTiming();
        // The 200 inputs and their 200 outputs must all have cards, 400 paths in total; a job that
        // dropped files would otherwise look fast.
        if (controller->document().itemByPath().size() != 2 * ConversionBoard::kFiles) state.SkipWithError("cards missing");
        controller.reset();
        // With the controller gone, moving the manual clock on lets leftover delayed callbacks run
        // here, outside both measurements.
        board.loop->advance(10);
        // The job's outputs have the same names the plain copies are about to use.
        board.clearOutputs();
        const auto plainStart = Clock::now();
        for (const auto& input : board.inputs) {
            auto info = reader.read(ConversionBoard::copy(input, board.out).string());
            benchmark::DoNotOptimize(info);
        }
        plain += Clock::now() - plainStart;
        state.ResumeTiming();
    }
    // Summed over the rounds: 30 ms per job against 20 ms of plain work gives 1.5.
    state.counters["vsPlain"] = std::chrono::duration<double>(job).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(conversionJob)->Unit(benchmark::kMillisecond);

// The same plain work as a benchmark of its own, giving an absolute time beside the ratio.
// Emptying the folder stays outside the timing, as it does in conversionJob.
void plainCopiesAndReads(benchmark::State& state) {
    ConversionBoard& board = conversionBoard();
    const LocalFileInfoReader reader;
    for (auto _ : state) {
        state.PauseTiming();
        board.clearOutputs();
        state.ResumeTiming();
        for (const auto& input : board.inputs) {
            auto info = reader.read(ConversionBoard::copy(input, board.out).string());
            benchmark::DoNotOptimize(info);
        }
    }
}
BENCHMARK(plainCopiesAndReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
