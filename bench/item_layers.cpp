// Card name and group title fitting: cold fits against bare font measurement,
// warm cache hits, and group header layouts with a warm title cache.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <string>
#include <vector>

#include "Canvas/ItemLayer.h"

namespace {

using tesselwick::ItemLayer;

constexpr int kNames = 20000;
constexpr double kWidth = 188;

const std::vector<std::string>& names() {
    // The numbers run from 100000 to 119999, always six digits, so the names are all distinct and
    // equally long.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kNames; ++i)
            out.push_back("Holiday photo from the northern beach trip " + std::to_string(100000 + i) + " final.jpg");
        return out;
    }();
    return list;
}

// Exactly the texts a cold fit of every name measures.
const std::vector<QString>& measuredTexts() {
    // The callback records each string and returns its real width. The width has to be real
    // because the fit chooses what to measure next from it. One name can add several texts to the
    // list.
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        QFontMetricsF metrics(ItemLayer::nameFont());
        for (const std::string& name : names())
            ItemLayer::fitName(name, kWidth, [&](const QString& s) {
                out.push_back(s);
                return metrics.horizontalAdvance(s);
            });
        return out;
    }();
    return texts;
}

void BM_FitNameCold(benchmark::State& state) {
    for (auto _ : state) {
        // Emptying a cache of thousands of entries takes time of its own, so the clock stops for
        // it. Without the clear, later iterations would meet names already fitted.
        state.PauseTiming();
        ItemLayer::nameCache().clear();
        state.ResumeTiming();
        for (const std::string& name : names()) benchmark::DoNotOptimize(ItemLayer::fitName(name, kWidth));
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_FitNameCold)->Unit(benchmark::kMillisecond);

void BM_BarePrefixMeasurements(benchmark::State& state) {
    // Fetched before the loop, so that recording the texts is not timed.
    const std::vector<QString>& texts = measuredTexts();
    const QFontMetricsF metrics(ItemLayer::nameFont());
    for (auto _ : state)
        for (const QString& text : texts) benchmark::DoNotOptimize(metrics.horizontalAdvance(text));
    // Counts names, not measured texts, so the rate compares directly with BM_FitNameCold: both
    // are per fitted name.
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_BarePrefixMeasurements)->Unit(benchmark::kMillisecond);

void BM_FitNameWarm(benchmark::State& state) {
    // An untimed pass over the same names at the same width, so the timed loop repeats only
    // earlier requests.
    for (const std::string& name : names()) ItemLayer::fitName(name, kWidth);
    for (auto _ : state)
        for (const std::string& name : names()) benchmark::DoNotOptimize(ItemLayer::fitName(name, kWidth));
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_FitNameWarm)->Unit(benchmark::kMillisecond);

constexpr int kGroups = 400;

const std::vector<std::string>& groupTitles() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kGroups; ++i) out.push_back("Project documents and notes " + std::to_string(i));
        return out;
    }();
    return list;
}

// Cold and warm runs share this pass, so their arguments are identical and only the state of the
// title cache differs.
void layOutGroups() {
    for (const std::string& title : groupTitles())
        benchmark::DoNotOptimize(ItemLayer::openHeaderLayout(title, 900, 0.1, {600, 2000}));
}

void BM_OpenHeaderLayoutCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared before each pass and outside the clock, so each timed pass starts without fitted
        // titles.
        ItemLayer::titleFits().clear();
        state.ResumeTiming();
        layOutGroups();
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_OpenHeaderLayoutCold)->Unit(benchmark::kMillisecond);

void BM_OpenHeaderLayoutWarm(benchmark::State& state) {
    // Fills the title cache before timing starts.
    layOutGroups();
    for (auto _ : state) layOutGroups();
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_OpenHeaderLayoutWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this must come first. A
    // value already set is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Set before any benchmark runs, since the lists and caches built there keep widths measured
    // with the fonts of that moment.
    QGuiApplication::setFont(QFont("DejaVu Sans"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
