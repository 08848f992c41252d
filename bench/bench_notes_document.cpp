// Notes list document: splitting, writing back and adding an entry, next to
// gumbo's bare parse of the same text.
#include "bench_documents.h"

#include "core/notes/own_form_reader.h"

#include <QCoreApplication>
#include <gumbo.h>

#include <benchmark/benchmark.h>

#include <map>


using namespace kestrova;

namespace {

// A document of `count` entries as saves would build it (newest first,
// ending in the start document's blank). About 300 bytes per entry.
const QString& document(int count)
{
    return bench::cachedDocument(count, [](int n) {
        return bench::makeEntries(n, 0, QStringLiteral("Dritte Zeile: a < b & c > d.")) + QStringLiteral(" ");
    });
}

void BM_GumboBareParse(benchmark::State& state)
{
    const QByteArray utf8 = document(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size()));
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8.size());
}

// Splitting `doc` into entries as values, every field read. `ownForm` says
// whether the reader of our own form is to take the document.
void splitBenchmark(benchmark::State& state, const QString& doc, NoteEntryList (*split)(const QString&),
                    bool ownForm)
{
    if (readOwnNotesDocument(doc).has_value() != ownForm) {
        state.SkipWithError(ownForm ? "the reader of our own form does not take the document" : "the reader of our own form takes it");
        return;
    }
    const qsizetype bytes = doc.toUtf8().size();
    for (auto _ : state) {
        NoteEntryList entries = split(doc);
        if (entries.size() != std::size_t(state.range(0)))
            state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// Splitting as the application does (splitNotesDocument): the reader of our own form.
void BM_ParseAndSplit(benchmark::State& state)
{
    splitBenchmark(state, document(int(state.range(0))), splitNotesDocument, true);
}

// The same document through the HTML parser (what splitting cost before).
void BM_SplitWithParser(benchmark::State& state)
{
    splitBenchmark(state, document(int(state.range(0))), splitNotesDocumentWithParser, true);
}

// A document that leaves our own form only at its very end (markup after the
// last entry): the reader of our own form reads all of it in vain before the parser
// takes over. Both ways, to compare.
const QString& documentOutsideForm(int count)
{
    static std::map<int, QString> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, document(count) + QStringLiteral("<p>Ende</p>")).first;
    return it->second;
}

void BM_SplitOutsideForm(benchmark::State& state)
{
    splitBenchmark(state, documentOutsideForm(int(state.range(0))), splitNotesDocument, false);
}

void BM_SplitOutsideFormWithParser(benchmark::State& state)
{
    splitBenchmark(state, documentOutsideForm(int(state.range(0))), splitNotesDocumentWithParser, false);
}

void BM_WriteBack(benchmark::State& state)
{
    const NoteElements entries = parseHtmlContent(document(int(state.range(0))));
    int64_t bytes = 0;
    for (auto _ : state) {
        const QString text = writeBackEntries(entries);
        bytes += text.size(); // nearly all ASCII: about one byte per character in UTF-8
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}

// The write-back of a list of entries (NoteEntryList) into one text.
void BM_WriteBackNoteEntries(benchmark::State& state)
{
    const NoteEntryList entries = splitNotesDocument(document(int(state.range(0))));
    const int64_t bytes = writeBackNoteEntries(entries).toUtf8().size();
    for (auto _ : state) {
        const QString text = writeBackNoteEntries(entries);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

} // namespace

BENCHMARK(BM_GumboBareParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndSplit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitWithParser)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOutsideForm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOutsideFormWithParser)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBackNoteEntries)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Each added entry goes to the debug log; keep the terminal quiet.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
