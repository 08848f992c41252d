// The notes tab with very large lists: the UI-thread time from a load or a
// save to the first paint of the cards, the time per page when scrolling,
// and the time of a keystroke in the search field. Runs on the offscreen
// platform.
#include "bench_app_notes_screen.h"

#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace kestrova;
using namespace kestrova::bench;

namespace {

// Showing the tab after a load: a fresh list (nothing of it laid out yet)
// replaces an empty one. The CPU column is this (the UI) thread's time: the
// search index, the models, the layout and the first paint; the wall time
// adds the store's workers (key derivation, decryption, parse).
void BM_ShowAfterLoad(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    notesFile(count);
    for (auto _ : bench) {
        bench.PauseTiming();
        screen.clear();
        bench.ResumeTiming();
        screen.load(count);
    }
    if (screen.tab->listView()->cardCount() != count)
        bench.SkipWithError("wrong card count");
}

// A save adds an entry in front of a long list on screen: the store's
// insertion, the search index, the models and the paint.
void BM_AddEntryAfterSave(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.load(count);
    screen.settle();
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    int added = 0;
    for (auto _ : bench) {
        screen.state.notesStore()->addEntry(now.addSecs(added), QStringLiteral("https://example.org/neu"),
                                            QStringLiteral("Neu"), QStringLiteral("Neue Notiz %1").arg(added));
        screen.paint();
        ++added;
    }
    if (screen.tab->listView()->cardCount() != count + added)
        bench.SkipWithError("wrong card count");
}

// The parse that a load does on the store's worker, for scale.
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
    screen.load(count);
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

// The exact heights of all cards after a change of the list's width (as
// after a load, the card delegate measures every row between the events):
// the UI-thread time from the resize until the delegate reports every row
// measured and the list is laid out again. The tab alternates between the
// width given and 20 pixels less: at 900 the lines of the cards fit, at 420
// addresses and long comment lines wrap.
void BM_MeasureAllCards(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    const int wide = int(bench.range(1));
    Screen screen;
    screen.tab->resize(wide, 700);
    screen.load(count);
    NotesListView* view = screen.tab->listView();
    NoteCardDelegate* delegate = view->cardDelegate();
    QEventLoop loop;
    QObject::connect(delegate, &NoteCardDelegate::rowsMeasured, &loop, &QEventLoop::quit);
    auto waitForMeasuring = [&] {
        while (delegate->isMeasuring())
            loop.exec();
    };
    waitForMeasuring();
    int width = wide;
    for (auto _ : bench) {
        width = width == wide ? wide - 20 : wide;
        screen.tab->resize(width, 700);
        screen.paint();
        QCoreApplication::processEvents();   // the delayed layout, which asks for the heights
        waitForMeasuring();
    }
    bench.counters["per_card"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Dragging the scroll bar: jumps to far places of the list.
void BM_ScrollJump(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.load(count);
    QScrollBar* bar = screen.tab->listView()->verticalScrollBar();
    quint32 seed = 12345;
    for (auto _ : bench) {
        seed = seed * 1664525u + 1013904223u;
        bar->setValue(int(qint64(seed % 100000) * bar->maximum() / 100000));
        screen.paint();
    }
}

// Typing into the search field: the UI-thread time of one keystroke until
// the narrowed list is painted (the answer, the filter, the layout of the
// rows shown, the paint), the mean over the keystrokes of "artikel 4 köln".
void BM_SearchKeystroke(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.load(count);
    screen.settle();
    QLineEdit* field = screen.tab->searchField();
    const QString typed = QString::fromUtf8("artikel 4 k\u00f6ln");
    int step = 0;
    for (auto _ : bench) {
        const int length = step % typed.size() + 1;
        field->setText(typed.left(length));
        screen.tab->search()->waitForResults();
        screen.paint();
        ++step;
        if (length == typed.size()) {
            bench.PauseTiming();
            field->clear();
            screen.tab->search()->waitForResults();
            screen.paint();
            bench.ResumeTiming();
        }
    }
    bench.counters["shown"] = screen.tab->listView()->cardCount();
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowAfterLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddEntryAfterSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ParseEntries)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollPage)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureAllCards)
    ->Args({10000, 900})
    ->Args({10000, 420})
    ->Args({100000, 900})
    ->Unit(benchmark::kMillisecond);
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
