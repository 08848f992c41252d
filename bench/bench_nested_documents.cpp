// Reading a notes document of nested divs, however deep, costs about what a
// flat document of the same size costs: the baseline below is measured in the
// same run, so the ratio of the two is the figure to watch.
#include "core/notes/notes_document.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace kestrova;

namespace {

// One entry whose comment holds `depth` nested divs (11 bytes a level).
QString nestedDocument(int depth)
{
    QString doc = QStringLiteral("<div id=\"1\"><a href=\"https://example.org/\">x</a> (01.01.2024)"
                                 "<div id=\"pgtit\">\"T\"</div><div id=\"comment\">");
    doc.reserve(doc.size() + qsizetype(depth) * 11 + 64);
    for (int i = 0; i < depth; ++i)
        doc += QStringLiteral("<div>");
    doc += u'x';
    for (int i = 0; i < depth; ++i)
        doc += QStringLiteral("</div>");
    doc += QStringLiteral("</div></div>");
    return doc;
}

// The baseline: as many bytes as the nested document, in siblings instead
// of levels, so that the parser does the same amount of work per byte.
QString flatDocument(int depth)
{
    QString doc = nestedDocument(0);
    doc.chop(12); // "</div></div>"
    for (int i = 0; i < depth; ++i)
        doc += QStringLiteral("<div></div>");
    doc += QStringLiteral("</div></div>");
    return doc;
}

void readDocument(benchmark::State& state, const QString& doc)
{
    for (auto _ : state) {
        NoteEntryList entries = splitNotesDocument(doc);
        if (entries.size() != 1)
            state.SkipWithError("the document did not read as one entry");
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
    state.SetComplexityN(state.range(0));
}

void BM_FlatDivs(benchmark::State& state)
{
    readDocument(state, flatDocument(int(state.range(0))));
}

void BM_NestedDivs(benchmark::State& state)
{
    readDocument(state, nestedDocument(int(state.range(0))));
}

} // namespace

BENCHMARK(BM_FlatDivs)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NestedDivs)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
