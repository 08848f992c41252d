// Finding notes: building the search index when entries arrive, and the
// answer to one keystroke of a query typed into the search field.
#include "bench_documents.h"
#include "core/notes/note_search.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace kestrova;

namespace {

const NoteEntryList& entries(int count)
{
    static std::map<int, NoteEntryList> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        const QString doc = bench::makeEntries(count, 0, QStringLiteral("Dritte Zeile mit Grüßen aus Köln."));
        it = cache.emplace(count, splitNotesDocument(doc)).first;
    }
    return it->second;
}

class Source : public NoteEntrySource {
public:
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
    void reset(const NoteEntryList& fresh)
    {
        Q_EMIT entriesAboutToBeReset();
        list = fresh;
        Q_EMIT entriesReset();
    }
};

// The index for a list that arrives (a load): the search text of every entry.
// Built at once up to NoteSearch::kInlineLimit entries, on a worker beyond.
void BM_IndexBuild(benchmark::State& bench)
{
    const NoteEntryList& list = entries(int(bench.range(0)));
    Source source;
    NoteSearch search(&source);
    for (auto _ : bench) {
        source.reset(list);
        search.waitForResults();
    }
}

// One keystroke: the query grows by a letter and is answered (the flags of
// every entry). The words are typed as a user would: "artikel 4 köln"; the
// times are the mean over its keystrokes.
void BM_Keystroke(benchmark::State& bench)
{
    const NoteEntryList& list = entries(int(bench.range(0)));
    Source source;
    source.list = list;
    NoteSearch search(&source);
    search.waitForResults();
    const QString typed = QString::fromUtf8("artikel 4 köln");
    int step = 0;
    int matches = 0;
    for (auto _ : bench) {
        const int length = step % typed.size() + 1;
        search.setQuery(typed.left(length));
        search.waitForResults();
        ++step;
        if (length == typed.size()) {
            matches = search.matchCount();
            bench.PauseTiming();
            search.setQuery(QString());
            bench.ResumeTiming();
        }
    }
    bench.counters["matches_of_whole_query"] = matches;
}

// A keystroke that finds nothing: every entry is read to its end.
void BM_KeystrokeNoMatch(benchmark::State& bench)
{
    const NoteEntryList& list = entries(int(bench.range(0)));
    Source source;
    source.list = list;
    NoteSearch search(&source);
    search.waitForResults();
    int i = 0;
    for (auto _ : bench) {
        search.setQuery(i++ % 2 ? QStringLiteral("zzzq") : QStringLiteral("zzzqx"));
        search.waitForResults();
    }
}

} // namespace

BENCHMARK(BM_IndexBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeNoMatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
