// The notes tab with very large lists: the UI-thread time from a load or a
// save to the first paint of the cards, the time per page when scrolling,
// and the time of a keystroke in the search field. Runs on the offscreen
// platform.
#include "app/home/my_home_page_state.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_tab.h"
#include "bench_documents.h"
#include "core/notes/note_search.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <map>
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

Settings benchSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

// The notes file of `count` entries, written once per count.
QString notesFile(int count)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(count);
    if (it == files.end()) {
        const QString path = dir.filePath(QStringLiteral("notes-%1.ksvn").arg(count));
        const QString key = keyText(benchSettings(), notesPasswordOf(path));
        if (!bench::writeNotesFileOf(path, key, document(count)))
            qFatal("cannot write %s", qPrintable(path));
        it = files.emplace(count, path).first;
    }
    return it->second;
}

// A state without services (the tab needs none to show) and its tab in a
// window of a usual size.
struct Screen {
    Settings settings = benchSettings();
    MyHomePageState state{settings, HomeServices{}};
    std::unique_ptr<NotesTab> tab;

    Screen()
    {
        tab = std::make_unique<NotesTab>(state.notes(), state.publisher());
        tab->resize(900, 700);
        tab->show();
        QCoreApplication::processEvents();
    }
    // Opens the notes file of `count` entries through the store (decryption
    // and parse on its workers, the entries applied on this thread), then
    // the paint that shows them.
    void load(int count)
    {
        QEventLoop loop;
        bool done = false;
        state.notesStore()->open(notesFile(count), [&](const NotesStore::Outcome& o) {
            if (!o.ok)
                qFatal("open failed: %s", qPrintable(o.error));
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        paint();
    }
    // Lets the search index built on a worker arrive, as the event loop of
    // the app would soon after a load.
    void settle()
    {
        tab->search()->waitForResults();
        QCoreApplication::processEvents();
    }
    void clear()
    {
        state.notesStore()->adoptDocument(QStringLiteral(" "));
        paint();
    }
    void paint()
    {
        tab->listView()->viewport()->repaint();
    }
};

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
