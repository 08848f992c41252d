// The notes tab with very large lists: the UI-thread time from a state update
// (after a load or a save) to the first paint of the cards, and the time per
// page when scrolling. Runs on the offscreen platform.
#include "app/my_home_page_state.h"
#include "app/notes_list_view.h"
#include "app/notes_tab.h"
#include "bench_documents.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kestrova;

namespace {

// A document of `count` entries as saves build it (newest first), with
// comments of one to three lines; the third wraps on a narrow card.
QString makeDocument(int count, int first = 0)
{
    return bench::makeEntries(count, first,
                              QStringLiteral("Dritte Zeile: a < b & c > d, und ein l\u00e4ngerer Satz, der auf "
                                             "einer schmalen Karte umbricht."));
}

const QString& document(int count)
{
    return bench::cachedDocument(count, [](int n) { return makeDocument(n); });
}

// A state without services (the tab needs none to show) and its tab in a
// window of a usual size.
struct Screen {
    Settings settings;
    MyHomePageState state{settings, HomeServices{}};
    std::unique_ptr<NotesTab> tab;

    Screen()
    {
        tab = std::make_unique<NotesTab>(&state);
        tab->resize(900, 700);
        tab->show();
        QCoreApplication::processEvents();
    }
    // The store takes `doc` as its list (split into entries, which the tab
    // parses for its cards), then the paint that shows them.
    void showDocument(const QString& doc)
    {
        state.notesStore()->adoptDocument(doc);
        Q_EMIT state.stateUpdated();
        paint();
    }
    void paint()
    {
        tab->listView()->viewport()->repaint();
    }
};

// Showing the tab after a load: the entries of a fresh document (nothing of
// it measured or laid out yet) replace an empty list. Includes the split.
void BM_ShowAfterLoad(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    for (auto _ : bench) {
        bench.PauseTiming();
        screen.showDocument(QString());
        bench.ResumeTiming();
        screen.showDocument(document(count));
    }
    if (screen.tab->listView()->cardCount() != count)
        bench.SkipWithError("wrong card count");
}

// Rebuilding after a save: a list on screen is replaced by a document with
// one more entry in front. Includes the split.
void BM_RebuildAfterSave(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.showDocument(document(count));
    const QString saved = makeDocument(1, count) + document(count);
    for (auto _ : bench)
        screen.showDocument(saved);
    if (screen.tab->listView()->cardCount() != count + 1)
        bench.SkipWithError("wrong card count");
}

// The split that both include (done by the store, not the tab), for scale.
void BM_ParseEntries(benchmark::State& bench)
{
    const QString& doc = document(int(bench.range(0)));
    for (auto _ : bench)
        benchmark::DoNotOptimize(splitNotesDocument(doc));
}

// Scrolling a long list by pages: each step shows cards not seen before
// (more than the view keeps laid out), so each pays for its layout.
void BM_ScrollPage(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.showDocument(document(count));
    QScrollBar* bar = screen.tab->listView()->verticalScrollBar();
    int pages = 0;
    for (auto _ : bench) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        screen.paint();
        ++pages;
    }
    bench.counters["first_visible_row"] = screen.tab->listView()->firstVisibleRow();
    bench.counters["pages"] = pages;
}

// Dragging the scroll bar: jumps to far places of the list.
void BM_ScrollJump(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.showDocument(document(count));
    QScrollBar* bar = screen.tab->listView()->verticalScrollBar();
    quint32 seed = 12345;
    for (auto _ : bench) {
        seed = seed * 1664525u + 1013904223u;
        bar->setValue(int(qint64(seed % 100000) * bar->maximum() / 100000));
        screen.paint();
    }
}

} // namespace

BENCHMARK(BM_ShowAfterLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RebuildAfterSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseEntries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollPage)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollJump)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
