// Marking 100 quotes on a page of about 1 MB of text as the app does: the
// page's text read in the app's script world, the quotes anchored in it by
// the core, the places measured in the page; wall-clock time of the whole
// pass, as the benchmark's manual time. Baseline, same run and page: one
// walk over the page's text nodes reading their text, run the same way (a
// script's round trip included), the least any search of the text must do.
// Runs on the offscreen platform with the app's web view.
#include "app/pagenotes/page_marks_script.h"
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
#include <optional>

using namespace kestrova;

namespace {

const QStringList kWords = {QStringLiteral("Kestrova"), QStringLiteral("liest"),  QStringLiteral("Seiten"),
                            QStringLiteral("über"),     QStringLiteral("Dinge"),  QStringLiteral("und"),
                            QStringLiteral("schreibt"), QStringLiteral("Notizen"), QStringLiteral("zu"),
                            QStringLiteral("jedem"),    QStringLiteral("Absatz"), QStringLiteral("Zitat")};

struct Page {
    QString html;
    QStringList quotes;
};

// Paragraphs of numbered sentences with bold and linked words, about 1 MB
// of text; 100 quotes of two to three sentences each, spread over the page
// (most cross an element boundary).
Page makePage()
{
    QRandomGenerator random(5);
    Page page;
    QStringList sentences;
    QString body;
    int n = 0;
    while (body.size() < 1000000) {
        body += QStringLiteral("<p>");
        for (int s = 0; s < 6; ++s, ++n) {
            QString sentence = QStringLiteral("Satz %1:").arg(n);
            for (int w = 0; w < 8; ++w)
                sentence += u' ' + kWords[random.bounded(kWords.size())];
            sentence += u'.';
            sentences << sentence;
            // The third word in bold, the last in a link.
            QStringList words = sentence.split(u' ');
            words[2] = QStringLiteral("<b>") + words[2] + QStringLiteral("</b>");
            words.last() = QStringLiteral("<a href=\"#s%1\">").arg(n) + words.last() + QStringLiteral("</a>");
            body += words.join(u' ') + u' ';
        }
        body += QStringLiteral("</p>\n");
    }
    for (int i = 0; i < 100; ++i) {
        const int at = int(qint64(sentences.size() - 3) * i / 100);
        page.quotes << sentences[at] + u' ' + sentences[at + 1] + (i % 2 ? u' ' + sentences[at + 2] : QString());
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

QVariantMap run(WebViewController& view, const QString& script)
{
    std::optional<QVariant> result;
    view.runAppScript(script, [&](const QVariant& r) { result = r; });
    waitFor([&]() { return result.has_value(); }, 60000);
    return result.value_or(QVariant()).toMap();
}

void BM_MarkQuotesInPage(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const Page page = makePage();
    const QString path = dir.filePath(QStringLiteral("page.html"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(page.html.toUtf8());
    }
    QtWebViewController view(WebViewCreationParams{});
    view.view()->resize(1000, 800);
    view.view()->show();
    bool finished = false;
    NavigationDelegate delegate;
    delegate.onPageFinished = [&](const QString&) { finished = true; };
    view.setNavigationDelegate(delegate);
    view.setJavaScriptMode(JavaScriptMode::unrestricted);
    view.loadRequest(QUrl::fromLocalFile(path));
    if (!waitFor([&]() { return finished; }, 60000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    std::vector<QuoteSelector> quotes;
    for (const QString& quote : page.quotes)
        quotes.push_back(QuoteSelector{quote, {}, {}, -1});
    double walkMs = 0, markMs = 0;
    qint64 found = 0, chars = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const QVariantMap walk = run(view, QString::fromUtf8(kTextWalk));
        walkMs += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        std::optional<QVariant> text;
        view.runAppScript(readPageTextScript(64 << 20), [&](const QVariant& r) { text = r; });
        waitFor([&]() { return text.has_value(); }, 60000);
        const std::vector<Anchor> anchors = anchorQuotes(text.value_or(QVariant()).toString(), quotes);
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
    }
    const double n = double(state.iterations());
    state.counters["pass_ms"] = markMs / n;
    state.counters["text_walk_ms"] = walkMs / n;
    state.counters["ratio_to_walk"] = walkMs > 0 ? markMs / walkMs : 0;
    state.counters["found"] = double(found);
    state.counters["page_chars"] = double(chars);
}
BENCHMARK(BM_MarkQuotesInPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
