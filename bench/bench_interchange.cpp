// Notes out and in, and narrowing to a tag, each against the plainest work
// on the same notes in one run:
// - an export of N notes in each form against one read of the document the
//   notes come from (splitting it into entries); its time per note at 10k
//   and at 100k tells whether it grows linearly;
// - an import of 10k annotations (reading the JSON and adding the notes to
//   a store) against the same read of a document of 10k notes;
// - narrowing 100k notes to a tag (the search's answer to "tag:reise"),
//   from the search texts and from the tag index, against the answer to a
//   plain word.
#include "bench_documents.h"
#include "core/interchange/annotation_import.h"
#include "core/interchange/note_export.h"
#include "core/interchange/note_import.h"
#include "core/notes/note_search.h"
#include "core/notes/tag_index.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kestrova;

namespace {
// Every fifth note quotes a passage and carries a tag.
const QString& document(int count)
{
    return bench::cachedDocument(count, [](int n) {
        return bench::makeEntries(n, 0, QStringLiteral("> ein Zitat aus der Seite #reise"));
    });
}

void BM_ReadDocument(benchmark::State& state)
{
    const QString& doc = document(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitNotesDocument(doc));
    state.counters["notes_per_s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state)
{
    const NoteEntryList entries = splitNotesDocument(document(int(state.range(1))));
    const auto format = ExportFormat(state.range(0));
    state.SetLabel(exportFileExtension(format).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(exportNotes(entries, format));
    state.counters["notes_per_s"] = benchmark::Counter(double(state.range(1)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Export)
    ->ArgsProduct({{int(ExportFormat::Markdown), int(ExportFormat::Html), int(ExportFormat::Csv),
                    int(ExportFormat::Json), int(ExportFormat::W3c)},
                   {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

void BM_ImportAnnotations(benchmark::State& state)
{
    const QByteArray source = exportNotes(splitNotesDocument(document(int(state.range(0)))), ExportFormat::W3c);
    Settings settings;
    for (auto _ : state) {
        NotesStore store(settings);
        const ImportOutcome outcome =
            addImportedNotes(store, readAnnotations(source).notes, QDateTime::currentDateTime());
        if (outcome.added != state.range(0))
            state.SkipWithError("not every annotation became a note");
    }
}
BENCHMARK(BM_ImportAnnotations)->Arg(10000)->Unit(benchmark::kMillisecond);

// The search's answer to a query over `count` notes, answered on this thread
// or by its worker, until the flags are there.
void answer(benchmark::State& state, const QString& query, bool indexed = false)
{
    NotesStore store{Settings()};
    store.adoptDocument(document(int(state.range(0))));
    TagIndex index(&store);
    NoteSearch search(&store);
    if (indexed)
        search.setTagIndex(&index);
    // The search texts built first, as the notes tab has them soon after a load.
    search.setQuery(QStringLiteral("warm"));
    search.waitForResults();
    search.setQuery(QString());
    int matches = 0;
    for (auto _ : state) {
        search.setQuery(query);
        search.waitForResults();
        matches = search.matchCount();
        state.PauseTiming();
        search.setQuery(QString());
        state.ResumeTiming();
    }
    state.counters["matches"] = matches;
}

void BM_SearchWord(benchmark::State& state)
{
    answer(state, QStringLiteral("Zitat"));
}
BENCHMARK(BM_SearchWord)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NarrowToTag(benchmark::State& state)
{
    answer(state, QStringLiteral("tag:reise"));
}
BENCHMARK(BM_NarrowToTag)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NarrowToTagIndexed(benchmark::State& state)
{
    answer(state, QStringLiteral("tag:reise"), true);
}
BENCHMARK(BM_NarrowToTagIndexed)->Arg(100000)->Unit(benchmark::kMillisecond);

// Indexing the tags of 100k notes (what a load costs the notes tab).
void BM_IndexTags(benchmark::State& state)
{
    NotesStore store{Settings()};
    store.adoptDocument(document(int(state.range(0))));
    for (auto _ : state) {
        TagIndex index(&store);
        benchmark::DoNotOptimize(index.count(u"reise"));
    }
}
BENCHMARK(BM_IndexTags)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
