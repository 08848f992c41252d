// Looking up the notes of the page a browser tab starts, in lists of 1k to
// 100k entries: through the page index (the address made a key, one hash
// look-up, the page's entries sorted newest first), against a scan of the
// whole list comparing every entry's key (the baseline, same run). Also the
// index's full build, which a load, reload or merge costs.
#include "bench_documents.h"
#include "core/notes/notes_document.h"
#include "core/notes/page_address.h"
#include "core/notes/page_index.h"

#include <benchmark/benchmark.h>

using namespace kestrova;

namespace {

// A list whose entries the benchmark sets once.
class FixedSource : public NoteEntrySource {
public:
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
};

// `count` entries of distinct pages, and 100 more on one page read often.
FixedSource& source(int count)
{
    static std::map<int, std::unique_ptr<FixedSource>> sources;
    auto& s = sources[count];
    if (!s) {
        s = std::make_unique<FixedSource>();
        s->list = splitNotesDocument(bench::makeEntries(count - 100, 0, QStringLiteral("Dritte Zeile.")));
        const QDateTime at(QDate(2024, 5, 1), QTime(10, 0));
        for (int i = 0; i < 100; ++i) {
            s->list.push_back(splitNotesDocument(buildNoteEntry(at.addSecs(i), QStringLiteral("https://www.example.org/viel/"),
                                                                QStringLiteral("Viel"),
                                                                QStringLiteral("> Zitat %1\nNotiz").arg(i)))
                                  .front());
        }
    }
    return *s;
}

const QString kBusyPage = QStringLiteral("https://WWW.example.org/viel#abschnitt");
const QString kOnePage = QStringLiteral("https://www.example.org/artikel/7/seite-500?ref=notiz&x=3500");

void BM_PageStartLookup(benchmark::State& state)
{
    FixedSource& s = source(int(state.range(0)));
    PageIndex index(&s);
    for (auto _ : state) {
        const QString key = pageKey(kBusyPage);
        benchmark::DoNotOptimize(index.count(key));
        NoteEntryList entries = index.entries(key);
        benchmark::DoNotOptimize(entries);
        benchmark::DoNotOptimize(index.entries(pageKey(kOnePage)));
    }
    state.SetLabel("2 pages per iteration (100 entries and 1 entry)");
}
BENCHMARK(BM_PageStartLookup)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PageScanBaseline(benchmark::State& state)
{
    FixedSource& s = source(int(state.range(0)));
    for (auto _ : state) {
        const QString busy = pageKey(kBusyPage), one = pageKey(kOnePage);
        int found = 0;
        for (const NoteEntry& e : s.list) {
            const QString key = pageKey(e.address);
            found += (key == busy) + (key == one);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PageScanBaseline)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PageIndexBuild(benchmark::State& state)
{
    FixedSource& s = source(int(state.range(0)));
    for (auto _ : state) {
        PageIndex index(&s);
        benchmark::DoNotOptimize(index.count(pageKey(kBusyPage)));
    }
}
BENCHMARK(BM_PageIndexBuild)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
