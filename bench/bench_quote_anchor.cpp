// Finding 100 quotes again on a page of 1 MB of text, with the context and
// position they were taken in: all in place, and with 10 of them changed by
// a word (found approximately). Baseline, same run and text: one walk over
// the page's text that reads each character and tells blanks from others,
// the least any search of it must do. The anchoring's time includes
// folding the text. Also the approximate matcher alone on texts of 256 KB
// to 2 MB, per character, to show it linear in the page's length.
#include "core/anchor/folded_text.h"
#include "core/anchor/quote_anchor.h"
#include "core/anchor/quote_context.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

#include <benchmark/benchmark.h>

using namespace kestrova;

namespace {

const QStringList kWords = {QStringLiteral("Kestrova"), QStringLiteral("liest"),  QStringLiteral("Seiten"),
                            QStringLiteral("über"),     QStringLiteral("Dinge"),  QStringLiteral("und"),
                            QStringLiteral("schreibt"), QStringLiteral("Notizen"), QStringLiteral("zu"),
                            QStringLiteral("jedem"),    QStringLiteral("Absatz"), QStringLiteral("Zitat")};

struct Page {
    QString text;
    QStringList sentences;
};

// Numbered sentences of eight random words, `size` characters.
Page makePage(qsizetype size, quint32 seed = 5)
{
    QRandomGenerator random(seed);
    Page page;
    for (int n = 0; page.text.size() < size; ++n) {
        QString sentence = QStringLiteral("Satz %1:").arg(n);
        for (int w = 0; w < 8; ++w)
            sentence += u' ' + kWords[random.bounded(kWords.size())];
        sentence += u'.';
        page.sentences << sentence;
        page.text += sentence + (n % 6 == 5 ? QStringLiteral("\n\n") : QStringLiteral(" "));
    }
    return page;
}

// 100 quotes of two sentences spread over the page, as taken on it.
std::vector<QuoteSelector> quotesOf(const Page& page)
{
    std::vector<QuoteSelector> quotes;
    for (int i = 0; i < 100; ++i) {
        const int at = int(qint64(page.sentences.size() - 3) * i / 100);
        const QString quote = page.sentences[at] + u' ' + page.sentences[at + 1];
        quotes.push_back(*quoteInPage(page.text, quote, page.text.indexOf(page.sentences[at] + u' ')));
    }
    return quotes;
}

// The page with a word changed in the middle of `count` of the quotes.
QString changed(const Page& page, const std::vector<QuoteSelector>& quotes, int count)
{
    QString text = page.text;
    for (int i = 0; i < count; ++i) {
        const QuoteSelector& q = quotes[std::size_t(i * 10)];
        const qsizetype middle = q.position + q.exact.size() / 2;
        const qsizetype blank = text.indexOf(u' ', middle);
        text.replace(blank + 1, 3, QStringLiteral("Wörter"));
    }
    return text;
}

qsizetype walk(QStringView text)
{
    qsizetype letters = 0;
    for (QChar c : text)
        letters += isFoldedBlank(c) ? 0 : 1;
    return letters;
}

double msOf(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

void anchorBench(benchmark::State& state, int changedCount)
{
    static const Page page = makePage(1 << 20);
    static const std::vector<QuoteSelector> quotes = quotesOf(page);
    const QString text = changed(page, quotes, changedCount);
    double walkMs = 0, anchorMs = 0;
    int exact = 0, fuzzy = 0, orphans = 0;
    for (auto _ : state) {
        walkMs += msOf([&]() { benchmark::DoNotOptimize(walk(text)); });
        std::vector<Anchor> anchors;
        const double ms = msOf([&]() { anchors = anchorQuotes(text, quotes); });
        state.SetIterationTime(ms / 1000.0);
        anchorMs += ms;
        exact = fuzzy = orphans = 0;
        for (const Anchor& a : anchors) {
            exact += a.status == AnchorStatus::exact;
            fuzzy += a.status == AnchorStatus::changed;
            orphans += a.status == AnchorStatus::orphan;
        }
    }
    const double n = double(state.iterations());
    state.counters["walk_ms"] = walkMs / n;
    state.counters["anchor_ms"] = anchorMs / n;
    state.counters["ratio_to_walk"] = walkMs > 0 ? anchorMs / walkMs : 0;
    state.counters["exact"] = exact;
    state.counters["changed"] = fuzzy;
    state.counters["orphans"] = orphans;
}

void BM_AnchorAllInPlace(benchmark::State& state)
{
    anchorBench(state, 0);
}
BENCHMARK(BM_AnchorAllInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AnchorTenChanged(benchmark::State& state)
{
    anchorBench(state, 10);
}
BENCHMARK(BM_AnchorTenChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// One changed quote and nothing else to go by: the text is scanned for its
// pieces. The time per character stays the same as the page grows.
void BM_ApproximateMatchByLength(benchmark::State& state)
{
    const Page page = makePage(state.range(0), 7);
    const QString sentence = page.sentences[page.sentences.size() / 2] + u' ' + page.sentences[page.sentences.size() / 2 + 1];
    QuoteSelector quote = *quoteInPage(page.text, sentence, page.text.indexOf(sentence));
    QString text = page.text;
    text.replace(quote.position + quote.exact.size() / 2, 2, QStringLiteral("xy"));
    const FoldedText folded(text);
    double walkMs = 0, anchorMs = 0;
    AnchorStatus status = AnchorStatus::orphan;
    for (auto _ : state) {
        walkMs += msOf([&]() { benchmark::DoNotOptimize(walk(text)); });
        const double ms = msOf([&]() { status = anchorQuotes(folded, {quote}).front().status; });
        state.SetIterationTime(ms / 1000.0);
        anchorMs += ms;
    }
    const double n = double(state.iterations());
    state.counters["ns_per_char"] = anchorMs * 1e6 / n / double(text.size());
    state.counters["ratio_to_walk"] = walkMs > 0 ? anchorMs / walkMs : 0;
    state.counters["changed"] = status == AnchorStatus::changed;
}
BENCHMARK(BM_ApproximateMatchByLength)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 2 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
BENCHMARK_MAIN();
