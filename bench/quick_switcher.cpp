// A keystroke in the board switcher over 5,000 boards (the field's change,
// the matching, the create row and the list's repaint), against the static
// matching alone on the same queries.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include "CanvasBench.h"
#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Views/QuickSwitcher.h"

namespace {

using namespace tesselwick;

// Builds a model over generated boards, shows a switcher on it and sends its field one synthetic
// key per iteration, pumping the event loop so that posted work counts in the time. The second
// benchmark gives the same query cycle to the static matcher, with no widget or model. Both take
// their records from boards(), and the setup stays outside the timed loops.
constexpr int kBoards = 5000;
const char* const kWords[] = {"Project", "Notes", "Clients", "Photos", "Research", "Invoices", "Trips", "Drafts"};

std::vector<BoardRecord> boards() {
    std::vector<BoardRecord> records;
    records.reserve(kBoards);
    for (int i = 0; i < kBoards; ++i) {
        BoardRecord record;
        record.id = UUID::random();
        // The second word changes once every eight records and the number keeps names distinct: i
        // = 10 gives "Clients Notes 10".
        record.name = std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " " + std::to_string(i);
        record.sortIndex = i;
        records.push_back(std::move(record));
    }
    return records;
}

// The queries typed one key after another, then taken back.
const char* const kQueries[] = {"n", "no", "not", "note", "notes", "notes ", "notes", "note", "not", "no"};

void BM_SwitcherKeystroke(benchmark::State& state) {
    QTemporaryDir data, config;
    // Both variables are set before the defaults and the model are made, so that paths resolved
    // through them land in the temporary folders.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    auto loop = std::make_shared<ManualLoop>(Date{0});
    auto defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    AppModel::Services services;
    services.board.loop = loop;
    services.board.workers = std::make_shared<ManualWorkers>();
    services.defaults = defaults;
    services.settings = std::make_shared<AppSettings>(defaults, std::make_shared<InMemorySecretStore>(), nullptr, loop);
    AppModel model(std::move(services));
    model.boards.set(boards());
    QuickSwitcher switcher(model, nullptr);
    switcher.show();
    // Handles the events of the first show here, so that the first timed key does not pay for
    // them.
    QCoreApplication::processEvents();
    std::size_t next = 0;
    for (auto _ : state) {
        const QString query = kQueries[next++ % std::size(kQueries)];
        // Neighbouring queries differ by one final character, so comparing lengths is enough to
        // choose the key. From "no" to "not" it types "t"; from "notes " to "notes", or from the
        // last "no" round to "n", it is a Backspace. The line edit inserts the event's text, so
        // Key_A serves for every character.
        const QString shown = switcher.field()->text();
        // One key: a letter typed, or a Backspace.
        QKeyEvent press(QEvent::KeyPress, query.size() > shown.size() ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        query.size() > shown.size() ? query.right(1) : QString());
        QCoreApplication::sendEvent(switcher.field(), &press);
        // Stays inside the timing: updates are posted, and without this the repaint would be left
        // out.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(switcher.rowCount());
    }
}

void BM_MatchesAlone(benchmark::State& state) {
    const std::vector<BoardRecord> records = boards();
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string query = kQueries[next++ % std::size(kQueries)];
        benchmark::DoNotOptimize(QuickSwitcher::matches(records, query));
    }
}

BENCHMARK(BM_SwitcherKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] {}); }
