// The notes tab of the window at very large lists, each figure beside its
// baseline measured in the same run:
//   BM_NotesTabKeystroke/n  a keystroke in the search field until the
//                           narrowed list is painted (painted_ms), against
//                           the core's answer to the same keystroke by a
//                           search of its own over the same store (core_ms)
//   BM_NotesTabChange/n     adding or removing one note with the tab shown
//                           until it is painted (ms; per_10k: over the same
//                           at 10k measured earlier in the run; add_store_ms,
//                           remove_store_ms: the store and models alone)
//   BM_StartWithNotes/n     the open of a notes file with the tab in front:
//                           the longest gap between the turns of the event
//                           loop (a timer of 1 ms) until the list is shown
//                           (max_stall_ms) and until its cards are all
//                           measured (max_stall_settled_ms); the time until
//                           the list is painted (list_shown_ms) against an
//                           open in the core alone (core_open_ms)
//   BM_AppMemory/n          the resident memory of a process with the tab
//                           after opening the file, beyond the same process
//                           without a file, over the document's size as UTF-8
//                           (ratio), each measured in a child process
#include "bench_app_notes_screen.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace kestrova;
using namespace kestrova::bench;

namespace {

QString selfPath;

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Typing "artikel 4 köln" into the tab's search field, one letter per
// iteration (cleared, untimed, after the last), against the same query put
// to a search of the core's over the same store.
void BM_NotesTabKeystroke(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.load(count);
    screen.settle();
    NoteSearch core(screen.state.notesStore());
    core.waitForResults();
    QLineEdit* field = screen.tab->searchField();
    const QString typed = QString::fromUtf8("artikel 4 k\u00f6ln");
    double painted = 0, answered = 0;
    int step = 0;
    for (auto _ : bench) {
        const QString query = typed.left(step % typed.size() + 1);
        QElapsedTimer clock;
        clock.start();
        field->setText(query);
        screen.tab->search()->waitForResults();
        screen.paint();
        const double ms = msSince(clock);
        painted += ms;
        bench.SetIterationTime(ms / 1000);
        clock.restart();
        core.setQuery(query);
        core.waitForResults();
        answered += msSince(clock);
        ++step;
        if (query.size() == typed.size()) {
            field->clear();
            screen.tab->search()->waitForResults();
            screen.paint();
            core.setQuery(QString());
        }
    }
    if (core.matchCount() != screen.tab->search()->matchCount())
        bench.SkipWithError("the tab and the core disagree");
    bench.counters["painted_ms"] = painted / step;
    bench.counters["core_ms"] = answered / step;
    bench.counters["painted_per_core"] = painted / answered;
}

double changeMs10k = 0;

// One note added in front and removed again, each until painted, with the
// list of `count` entries on screen.
void BM_NotesTabChange(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    Screen screen;
    screen.load(count);
    screen.settle();
    NotesStore* store = screen.state.notesStore();
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
    double total = 0, addOnly = 0, removeOnly = 0;
    int changes = 0;
    for (auto _ : bench) {
        QElapsedTimer clock;
        clock.start();
        store->addEntry(now.addSecs(changes), QStringLiteral("https://example.org/neu"), QStringLiteral("Neu"),
                        QStringLiteral("Neue Notiz %1").arg(changes));
        addOnly += msSince(clock);
        screen.paint();
        const double added = msSince(clock);
        clock.restart();
        store->removeEntryAt(0);
        removeOnly += msSince(clock);
        screen.paint();
        const double removed = msSince(clock);
        total += added + removed;
        changes += 2;
        bench.SetIterationTime((added + removed) / 2000);
    }
    if (screen.tab->listView()->cardCount() != count)
        bench.SkipWithError("wrong card count");
    const double ms = total / changes;
    bench.counters["ms"] = ms;
    bench.counters["add_store_ms"] = addOnly / changes * 2;
    bench.counters["remove_store_ms"] = removeOnly / changes * 2;
    if (count == 10000)
        changeMs10k = ms;
    else if (changeMs10k > 0)
        bench.counters["per_10k"] = ms / changeMs10k;
}

// An open in the core alone: a store of its own, until its entries are there.
double coreOpenMs(int count)
{
    NotesStore store(benchSettings());
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    store.open(notesFile(count), [&](const NotesStore::Outcome&) { loop.quit(); });
    loop.exec();
    return msSince(clock);
}

void BM_StartWithNotes(benchmark::State& bench)
{
    const int count = int(bench.range(0));
    double shownTotal = 0, coreTotal = 0, stallShown = 0, stallSettled = 0;
    int runs = 0;
    for (auto _ : bench) {
        coreTotal += coreOpenMs(count);
        Screen screen;
        NotesListView* list = screen.tab->listView();
        QEventLoop loop;
        QElapsedTimer clock, tick;
        std::optional<double> shown;
        double maxGap = 0, maxGapShown = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, msSince(tick));
            tick.restart();
            if (!shown)
                maxGapShown = maxGap;
            if (shown && !list->cardDelegate()->isMeasuring() && !screen.tab->search()->isPending())
                loop.quit();
        });
        // The first paint of the viewport with cards: done once this turn of
        // the loop has ended.
        struct PaintWatch : QObject {
            std::function<void()> onPaint;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && onPaint)
                    onPaint();
                return false;
            }
        } watch;
        watch.onPaint = [&] {
            if (shown || list->cardCount() == 0 || !list->isVisible())
                return;
            QTimer::singleShot(0, [&] {
                if (!shown)
                    shown = msSince(clock);
            });
        };
        list->viewport()->installEventFilter(&watch);
        clock.start();
        tick.start();
        beat.start();
        screen.state.notesStore()->open(notesFile(count), [](const NotesStore::Outcome& o) {
            if (!o.ok)
                qFatal("open failed: %s", qPrintable(o.error));
        });
        loop.exec();
        list->viewport()->removeEventFilter(&watch);
        shownTotal += *shown;
        stallShown = std::max(stallShown, maxGapShown);
        stallSettled = std::max(stallSettled, maxGap);
        ++runs;
        bench.SetIterationTime(*shown / 1000);
    }
    bench.counters["list_shown_ms"] = shownTotal / runs;
    bench.counters["core_open_ms"] = coreTotal / runs;
    bench.counters["shown_per_open"] = shownTotal / coreTotal;
    bench.counters["max_stall_ms"] = stallShown;
    bench.counters["max_stall_settled_ms"] = stallSettled;
}

// A line "<name>: <n> kB" of /proc/self/status, in KiB.
long statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The child: the tab, the file at `path` opened into it ("-": none), the
// search index built and the cards measured; prints its resident memory in
// KiB and the cards shown.
int appMemoryChild(const QString& path)
{
    Screen screen;
    if (path != QLatin1String("-")) {
        QEventLoop loop;
        screen.state.notesStore()->open(path, [&](const NotesStore::Outcome&) { loop.quit(); });
        loop.exec();
    }
    screen.settle();
    NoteCardDelegate* delegate = screen.tab->listView()->cardDelegate();
    for (int i = 0; i < 3 || delegate->isMeasuring(); ++i) {
        screen.paint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::printf("%ld %d\n", statusKb("VmRSS"), screen.tab->listView()->cardCount());
    return 0;
}

std::optional<long> childKb(const QString& path, int expectCards)
{
    QProcess child;
    child.start(selfPath, {QStringLiteral("--app-memory"), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2 || parts[1].toInt() != expectCards)
        return std::nullopt;
    return parts[0].toLong();
}

// The notes file of `count` entries of which the first was edited, so that
// the document carries its data divs after the entries.
QString editedNotesFile(int count)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edited-%1.ksvn").arg(count));
    if (!QFile::exists(path)) {
        NoteEntryList entries = splitNotesDocument(document(count));
        entries.front().edited = QStringLiteral("02.01.2027");
        const QString withData = document(count) + notesDataTrailer(entries, {});
        if (!bench::writeNotesFileOf(path, keyText(benchSettings(), notesPasswordOf(path)), withData))
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void appMemory(benchmark::State& bench, const QString& path)
{
    const int count = int(bench.range(0));
    const double utf8Mb = double(document(count).toUtf8().size()) / (1024.0 * 1024.0);
    double withMb = 0, withoutMb = 0;
    for (auto _ : bench) {
        const std::optional<long> without = childKb(QStringLiteral("-"), 0);
        const std::optional<long> with = childKb(path, count);
        if (!without || !with) {
            bench.SkipWithError("the child failed");
            return;
        }
        withoutMb = double(*without) / 1024.0;
        withMb = double(*with) / 1024.0;
    }
    bench.counters["with_mb"] = withMb;
    bench.counters["without_mb"] = withoutMb;
    bench.counters["doc_utf8_mb"] = utf8Mb;
    bench.counters["ratio"] = (withMb - withoutMb) / utf8Mb;
}

void BM_AppMemory(benchmark::State& bench)
{
    appMemory(bench, notesFile(int(bench.range(0))));
}

// As above, with one note edited: the file's data divs must not make the
// document be held twice.
void BM_AppMemoryOneEdited(benchmark::State& bench)
{
    appMemory(bench, editedNotesFile(int(bench.range(0))));
}

} // namespace

BENCHMARK(BM_NotesTabKeystroke)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(56);
BENCHMARK(BM_NotesTabChange)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_StartWithNotes)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppMemoryOneEdited)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    if (argc == 3 && std::strcmp(argv[1], "--app-memory") == 0)
        return appMemoryChild(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
