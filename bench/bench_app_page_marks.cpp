// Marking 100 quotes on a page of about 1 MB of text as the app does: the
// page's text read in the app's script world, the quotes anchored in it by
// the core, the places measured in the page; wall-clock time of the whole
// pass, as the benchmark's manual time. Baseline, same run and page: one
// walk over the page's text nodes reading their text, run the same way (a
// script's round trip included), the least any search of the text must do.
// Three cases: quotes without context (as before contexts were kept); quotes
// with the context they were taken in, the page unchanged (all exact); and
// the same with a word changed in 10 of the quoted passages (found
// approximately). Runs on the offscreen platform with the app's web view.
#include "app/pagenotes/page_marks_script.h"
#include "core/anchor/quote_context.h"
#include "core/anchor/quote_anchor.h"
#include "app/services/qt_web_view.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

using namespace kestrova;

namespace {

// Builds a synthetic page and its quotes, loads the page from a local file into the app's web
// view, and then runs two scripts in it per iteration: the plain text walk and the marking. Both
// scripts measure themselves and hand back a map, so the event loop and the transfer of results
// between processes stay out of the reported times. Loading and script results arrive through the
// Qt event loop, which the code must keep turning while it waits. The page, its file and the
// marking script are prepared before the timed loop.
const QStringList kWords = {QStringLiteral("Kestrova"), QStringLiteral("liest"),  QStringLiteral("Seiten"),
                            QStringLiteral("über"),     QStringLiteral("Dinge"),  QStringLiteral("und"),
                            QStringLiteral("schreibt"), QStringLiteral("Notizen"), QStringLiteral("zu"),
                            QStringLiteral("jedem"),    QStringLiteral("Absatz"), QStringLiteral("Zitat")};

// The quotes are plain text taken from the sentences of html, without its tags.
struct Page {
    QString html;
    QStringList quotes;
};

// Paragraphs of numbered sentences with bold and linked words, about 1 MB
// of text; 100 quotes of two to three sentences each, spread over the page
// (most cross an element boundary). In `changedQuotes` of them (every tenth
// from the first) a word in the middle reads otherwise on the page; the
// quotes keep the words of before.
Page makePage(int changedQuotes)
{
    QRandomGenerator random(5);
    std::vector<QStringList> words; // per sentence, as the page shows them
    qsizetype textLength = 0;
    for (int n = 0; textLength < 1000000; ++n) {
        QStringList sentence{QStringLiteral("Satz"), QStringLiteral("%1:").arg(n)};
        for (int w = 0; w < 8; ++w)
            sentence << kWords[random.bounded(kWords.size())];
        sentence.last() += u'.';
        textLength += sentence.join(u' ').size() + 1;
        words.push_back(sentence);
    }
    Page page;
    std::vector<int> starts;
    for (int i = 0; i < 100; ++i) {
        const int at = int(qint64(words.size() - 3) * i / 100);
        starts.push_back(at);
        QStringList quote = words[std::size_t(at)] + words[std::size_t(at + 1)];
        if (i % 2)
            quote += words[std::size_t(at + 2)];
        page.quotes << quote.join(u' ');
    }
    for (int i = 0; i < changedQuotes; ++i)
        words[std::size_t(starts[std::size_t(i * 10)] + 1)][5] = QStringLiteral("Wörter");
    QString body;
    for (std::size_t n = 0; n < words.size(); ++n) {
        if (n % 6 == 0)
            body += QStringLiteral("<p>");
        // The third word in bold, the last in a link.
        QStringList shown = words[n];
        shown[2] = QStringLiteral("<b>") + shown[2] + QStringLiteral("</b>");
        shown.last() = QStringLiteral("<a href=\"#s%1\">").arg(n) + shown.last() + QStringLiteral("</a>");
        body += shown.join(u' ') + u' ';
        if (n % 6 == 5)
            body += QStringLiteral("</p>\n");
    }
    page.html = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>1 MB</title></head><body>")
        + body + QStringLiteral("</body></html>");
    return page;
}

const char* kTextWalk = R"JS((function () {
  var t0 = performance.now(), n = 0;
  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (var x = w.nextNode(); x; x = w.nextNode()) n += x.data.length;
  return { chars: n, ms: performance.now() - t0 };
})())JS";

// Turns the event loop until done() holds or the time is up, and returns the final state of
// done(). The short sleep keeps it from spinning when no events are pending.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done())
            QThread::msleep(1);
    }
    return done();
}

// Makes the asynchronous script call synchronous. Without an answer within a minute the map is
// empty, and its values read as 0.
QVariantMap run(WebViewController& view, const QString& script)
{
    std::optional<QVariant> result;
    view.runAppScript(script, [&](const QVariant& r) { result = r; });
    waitFor([&]() { return result.has_value(); }, 60000);
    return result.value_or(QVariant()).toMap();
}

// The app's web view showing `html`; null when it did not load.
std::unique_ptr<QtWebViewController> showPage(const QString& html, const QString& name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(html.toUtf8());
    file.close();
    auto view = std::make_unique<QtWebViewController>(WebViewCreationParams{});
    view->view()->resize(1000, 800);
    view->view()->show();
    auto finished = std::make_shared<bool>(false);
    NavigationDelegate delegate;
    delegate.onPageFinished = [finished](const QString&) { *finished = true; };
    view->setNavigationDelegate(delegate);
    view->setJavaScriptMode(JavaScriptMode::unrestricted);
    view->loadRequest(QUrl::fromLocalFile(path));
    if (!waitFor([&]() { return *finished; }, 60000))
        return nullptr;
    return view;
}

QString pageText(WebViewController& view)
{
    std::optional<QVariant> text;
    view.runAppScript(readPageTextScript(64 << 20), [&](const QVariant& r) { text = r; });
    waitFor([&]() { return text.has_value(); }, 60000);
    return text.value_or(QVariant()).toString();
}

// Passes over the page shown in `view` for `quotes`, timed against the walk.
void markBench(benchmark::State& state, WebViewController& view, const std::vector<QuoteSelector>& quotes)
{
    double walkMs = 0, markMs = 0;
    qint64 found = 0, chars = 0;
    int counts[4] = {0, 0, 0, 0};
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const QVariantMap walk = run(view, QString::fromUtf8(kTextWalk));
        walkMs += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        const std::vector<Anchor> anchors = anchorQuotes(pageText(view), quotes);
        std::vector<std::pair<qsizetype, qsizetype>> places;
        for (const Anchor& a : anchors)
            places.emplace_back(a.start, a.end);
        std::optional<QVariant> boxes;
        view.runAppScript(placeMarksScript(places), [&](const QVariant& r) { boxes = r; });
        waitFor([&]() { return boxes.has_value(); }, 60000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        markMs += ms;
        chars = walk.value(QStringLiteral("chars")).toLongLong();
        found = 0;
        for (const QVariant& b : boxes.value_or(QVariant()).toList())
            found += !b.toList().isEmpty();
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const Anchor& a : anchors)
            ++counts[int(a.status)];
    }
    const double n = double(state.iterations());
    state.counters["pass_ms"] = markMs / n;
    state.counters["text_walk_ms"] = walkMs / n;
    state.counters["ratio_to_walk"] = walkMs > 0 ? markMs / walkMs : 0;
    state.counters["found"] = double(found);
    state.counters["exact"] = counts[int(AnchorStatus::exact)];
    state.counters["changed"] = counts[int(AnchorStatus::changed)];
    state.counters["page_chars"] = double(chars);
}

// Quotes as notes from before contexts were kept hold them: text alone.
void BM_MarkQuotesInPage(benchmark::State& state)
{
    static const Page page = makePage(0);
    const std::unique_ptr<QtWebViewController> view = showPage(page.html, QStringLiteral("page.html"));
    if (!view) {
        state.SkipWithError("the page did not load");
        return;
    }
    std::vector<QuoteSelector> quotes;
    for (const QString& quote : page.quotes)
        quotes.push_back(QuoteSelector{quote, {}, {}, -1});
    markBench(state, *view, quotes);
}
BENCHMARK(BM_MarkQuotesInPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Quotes with the context they were taken in on the page as it was; the
// page shown with `state.range(0)` of the passages changed.
void BM_MarkQuotesWithContext(benchmark::State& state)
{
    static const Page before = makePage(0);
    static std::vector<QuoteSelector> quotes;
    if (quotes.empty()) {
        const std::unique_ptr<QtWebViewController> taken = showPage(before.html, QStringLiteral("before.html"));
        const QString text = taken ? pageText(*taken) : QString();
        for (const QString& quote : before.quotes) {
            if (const std::optional<QuoteSelector> s = quoteInPage(text, quote))
                quotes.push_back(*s);
        }
        if (quotes.size() != std::size_t(before.quotes.size())) {
            quotes.clear();
            state.SkipWithError("the quotes were not found on the page they were taken from");
            return;
        }
    }
    const Page page = makePage(int(state.range(0)));
    const std::unique_ptr<QtWebViewController> view = showPage(page.html, QStringLiteral("now.html"));
    if (!view) {
        state.SkipWithError("the page did not load");
        return;
    }
    markBench(state, *view, quotes);
}
BENCHMARK(BM_MarkQuotesWithContext)->Arg(0)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform on construction. A value set by the
    // caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only takes effect before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
