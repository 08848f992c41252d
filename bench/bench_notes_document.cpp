// Notes list document: splitting, writing back and adding an entry, next to
// gumbo's bare parse of the same text.
#include "bench_documents.h"

#include <QCoreApplication>
#include <gumbo.h>

#include <benchmark/benchmark.h>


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

void BM_ParseAndSplit(benchmark::State& state)
{
    const QString& doc = document(int(state.range(0)));
    const qsizetype bytes = doc.toUtf8().size();
    for (auto _ : state) {
        NoteElements entries = parseHtmlContent(doc);
        if (entries.size() != std::size_t(state.range(0)))
            state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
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

// One save: the duplicate test over the whole document, then the new entry in
// front (which copies the document once, as the save does).
void BM_AddEntry(benchmark::State& state)
{
    const QString& doc = document(int(state.range(0)));
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 5, 7));
    int i = 0;
    for (auto _ : state) {
        QString work = doc;
        const bool added = addNoteEntry(work, now, QStringLiteral("https://example.org/neu"), QStringLiteral("Neu"),
                                        QStringLiteral("Eine neue Notiz %1\nmit zwei Zeilen").arg(++i));
        if (!added)
            state.SkipWithError("not added");
        benchmark::DoNotOptimize(work);
    }
}

// A note that the oldest entry already carries: the whole document is read
// and nothing is added.
void BM_AddDuplicateOfOldest(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString& doc = document(count);
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 5, 7));
    QString note = QStringLiteral("Gute Quelle Nummer 0, gelesen am Morgen.");
    note += QStringLiteral("\nZweite Zeile mit Umlauten \u00e4\u00f6\u00fc und \"Zitat\".");
    note += QStringLiteral("\nDritte Zeile: a < b & c > d.");
    for (auto _ : state) {
        QString work = doc;
        if (addNoteEntry(work, now, QStringLiteral("https://example.org/neu"), QStringLiteral("Neu"), note))
            state.SkipWithError("duplicate was added");
        benchmark::DoNotOptimize(work);
    }
}

// Adding to a document that was written back (entries joined by line feeds).
void BM_AddEntryToWrittenBack(benchmark::State& state)
{
    const QString doc = writeBackEntries(parseHtmlContent(document(int(state.range(0)))));
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 5, 7));
    int i = 0;
    for (auto _ : state) {
        QString work = doc;
        if (!addNoteEntry(work, now, QStringLiteral("https://example.org/neu"), QStringLiteral("Neu"),
                          QStringLiteral("Eine neue Notiz %1").arg(++i)))
            state.SkipWithError("not added");
        benchmark::DoNotOptimize(work);
    }
}

} // namespace

BENCHMARK(BM_GumboBareParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndSplit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEntry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDuplicateOfOldest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEntryToWrittenBack)->Arg(10000)->Unit(benchmark::kMillisecond);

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
