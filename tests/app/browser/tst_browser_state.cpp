// The browser tab's state: set-up, navigation rule, debug log, address
// history, and the load and back operations, against a fake web view.
#include "harness/state_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

class TestBrowserState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialRecord();
    void setUpInitialisesBrowser();
    void navigationRule_data();
    void navigationRule();
    void eventLogLines();
    void historyRule_data();
    void historyRule();
    void loadUrl_data();
    void loadUrl();
    void loadUrlRejectedAddress_data();
    void loadUrlRejectedAddress();
    void loadUrlInternal_data();
    void loadUrlInternal();
    void goBackWithoutEarlierPage();
    void goBackAtPositionZero();
    void goBackWaitsForTheView();
    void openInBrowser();
    void welcomeAnswered404_data();
    void welcomeAnswered404();
    void zoomPerSiteForTheRun();
};

void TestBrowserState::initialRecord()
{
    StateFixture f;
    MyHomePageState& s = *f.state;
    QCOMPARE(s.noteTextController.text(), QString());
    QCOMPARE(s.addressController.text(), QString());
    QVERIFY(s.webViewController() == nullptr);
    QVERIFY(s.addressHistory().isEmpty());
    QCOMPARE(s.historyIndex(), -1);
}

void TestBrowserState::setUpInitialisesBrowser()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:4711"));
    f.documents.holdAnswer = true;   // the start-up load waits for the documents folder
    f.state->initState();
    QCOMPARE(f.state->addressController.text(), QStringLiteral("http://127.0.0.1:4711/welcome"));
    QCOMPARE(f.webViews.created.size(), 1);
    FakeWebView& web = f.web();
    QVERIFY(web.params.allowsInlineMediaPlayback);
    QVERIFY(!web.params.mediaPlaybackRequiresUserGesture);
    QVERIFY(web.javaScriptMode == JavaScriptMode::unrestricted);
    QCOMPARE(web.loads, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:4711/welcome"))});
    // Nothing reached the history before the view reports a page start.
    QVERIFY(f.state->addressHistory().isEmpty());
}

void TestBrowserState::navigationRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("home") << "https://www.youtube.com" << true;
    QTest::newRow("path") << "https://www.youtube.com/watch?v=1#t" << true;
    QTest::newRow("longer host") << "https://www.youtube.com.evil.example/" << true;
    QTest::newRow("plain http") << "http://www.youtube.com/" << false;
    QTest::newRow("other host") << "https://m.youtube.com/" << false;
    QTest::newRow("capitals") << "https://WWW.youtube.com/" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("site") << "http://127.0.0.1:9/welcome" << false;
}

void TestBrowserState::navigationRule()
{
    QFETCH(QString, url);
    QFETCH(bool, blocked);
    StateFixture f;
    f.state->initState();
    f.log.clear();
    const NavigationDecision d = f.web().requestNavigation(url);
    QCOMPARE(d == NavigationDecision::prevent, blocked);
    QCOMPARE(f.log.lines(), blocked ? QStringList{QStringLiteral("blocking navigation to ") + url} : QStringList{});
}

void TestBrowserState::eventLogLines()
{
    StateFixture f;
    f.state->initState();
    f.log.clear();
    FakeWebView& web = f.web();
    web.pageStarted(QStringLiteral("http://a.example/"));
    web.delegate.onProgress(42);
    web.pageFinished(QStringLiteral("http://a.example/"));
    web.delegate.onHttpError(404);
    web.delegate.onWebResourceError({-105, QStringLiteral("Name not resolved"), QStringLiteral("DnsErrorDomain"), true});
    web.delegate.onWebResourceError({-3, QStringLiteral("Aborted"), std::nullopt, std::nullopt});
    const QStringList expected = {
        QStringLiteral("Page started loading: http://a.example/"),
        QStringLiteral("Webview is loading (progress: 42%)"),
        QStringLiteral("Page finished loading: http://a.example/"),
        QStringLiteral("HTTP error: 404"),
        QStringLiteral("              Page resource error:\n"
                       "                code: -105\n"
                       "                description: Name not resolved\n"
                       "                errorType: DnsErrorDomain\n"
                       "                isForMainFrame: true\n"
                       "            "),
        QStringLiteral("              Page resource error:\n"
                       "                code: -3\n"
                       "                description: Aborted\n"
                       "                errorType: null\n"
                       "                isForMainFrame: null\n"
                       "            "),
    };
    QCOMPARE(f.log.lines(), expected);
}

// Each step: "S:url" page start, "B" back (can go back, accepted at once),
// "B0" back while the view cannot go back.
void TestBrowserState::historyRule_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("address");
    QTest::newRow("A B") << QStringList{"S:A", "S:B"} << QStringList{"A", "B"} << 1 << "B";
    QTest::newRow("reload") << QStringList{"S:A", "S:A"} << QStringList{"A"} << 0 << "A";
    QTest::newRow("A B back") << QStringList{"S:A", "S:B", "B"} << QStringList{"A", "B"} << 0 << "A";
    QTest::newRow("A B back, start A") << QStringList{"S:A", "S:B", "B", "S:A"} << QStringList{"A", "A"} << 1 << "A";
    QTest::newRow("W A B back start A") << QStringList{"S:W", "S:A", "S:B", "B", "S:A"}
                                        << QStringList{"W", "A", "A"} << 2 << "A";
    QTest::newRow("W A B two backs") << QStringList{"S:W", "S:A", "S:B", "B", "S:A", "B"}
                                     << QStringList{"W", "A", "A"} << 1 << "A";
    QTest::newRow("W A B two backs, start W") << QStringList{"S:W", "S:A", "S:B", "B", "S:A", "B", "S:W"}
                                              << QStringList{"W", "A", "W"} << 2 << "W";
    QTest::newRow("back at 0") << QStringList{"S:A", "B"} << QStringList{"A"} << 0 << "A";
    QTest::newRow("nothing to go back to") << QStringList{"S:A", "S:B", "B0"} << QStringList{"A", "B"} << 1 << "B";
    QTest::newRow("new page after back drops the rest")
        << QStringList{"S:A", "S:B", "S:C", "B", "B", "S:D"} << QStringList{"A", "D"} << 1 << "D";
}

void TestBrowserState::historyRule()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, history);
    QFETCH(int, index);
    QFETCH(QString, address);
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("S:"))) {
            web.pageStarted(step.mid(2));
        } else {
            web.canGoBackAnswer = step == QLatin1String("B");
            f.browser().goBack();
        }
    }
    QCOMPARE(f.state->addressHistory(), history);
    QCOMPARE(f.state->historyIndex(), index);
    QCOMPARE(f.state->addressController.text(), address);
}

void TestBrowserState::loadUrl_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("field");
    QTest::newRow("host with blanks") << "  example.org  " << "https://example.org" << "https://example.org";
    QTest::newRow("https with blanks") << "  https://example.org/a  " << "https://example.org/a"
                                       << "  https://example.org/a  ";
    QTest::newRow("http") << "http://example.org" << "http://example.org" << "http://example.org";
    QTest::newRow("capital scheme") << "HTTPS://example.org" << "https://HTTPS://example.org"
                                    << "https://HTTPS://example.org";
    QTest::newRow("file three slashes") << "file:///tmp/x.html" << "file:///tmp/x.html" << "file:///tmp/x.html";
    QTest::newRow("file two slashes") << "file://tmp/x.html" << "https://file://tmp/x.html"
                                      << "https://file://tmp/x.html";
    // Servers on this machine seldom speak TLS.
    QTest::newRow("localhost with port") << "localhost:8000" << "http://localhost:8000" << "http://localhost:8000";
    QTest::newRow("loopback address") << "127.0.0.1:8091/x" << "http://127.0.0.1:8091/x" << "http://127.0.0.1:8091/x";
    QTest::newRow("loopback IPv6") << "[::1]:8080/" << "http://[::1]:8080/" << "http://[::1]:8080/";
    QTest::newRow("a host that only starts like localhost") << "localhost.example.org" << "https://localhost.example.org"
                                                             << "https://localhost.example.org";
    QTest::newRow("not a loopback address") << "128.0.0.1" << "https://128.0.0.1" << "https://128.0.0.1";
}

void TestBrowserState::loadUrl()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(QString, field);
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.loads.clear();
    f.state->noteTextController.setText(QStringLiteral("a note"));
    f.state->addressController.setText(typed);
    f.browser().loadUrl();
    QCOMPARE(web.loads.size(), 1);
    QCOMPARE(web.loads.first(), QUrl(loaded, QUrl::StrictMode));
    QCOMPARE(f.state->addressController.text(), field);
    QCOMPARE(f.state->noteTextController.text(), QString());
}

void TestBrowserState::loadUrlRejectedAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("blank in the host") << "exa mple.org" << "https://exa mple.org";
    QTest::newRow("empty") << "" << "https://";
    QTest::newRow("blanks only") << "   " << "https://";
}

void TestBrowserState::loadUrlRejectedAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.loads.clear();
    f.log.clear();
    f.state->noteTextController.setText(QStringLiteral("keep me"));
    f.state->addressController.setText(typed);
    f.browser().loadUrl();
    QVERIFY(web.loads.isEmpty());
    QCOMPARE(f.state->addressController.text(), field);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("keep me"));
    QCOMPARE(f.log.lines().size(), 1);
    QVERIFY(f.log.lines().first().startsWith(QLatin1String("Uncaught error in loadUrl: ")));
    QVERIFY(f.messages.shown.isEmpty());
}

void TestBrowserState::loadUrlInternal_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("loaded");   // empty: nothing loaded
    QTest::addColumn<QString>("message");  // empty: none
    QTest::newRow("http") << "http://example.org/x" << "http://example.org/x" << "";
    QTest::newRow("file") << "file:///tmp/a.html" << "file:///tmp/a.html" << "";
    QTest::newRow("bare host") << "example.org" << "https://example.org" << "";
    QTest::newRow("mailto") << "mailto:someone@example.org" << "https://mailto:someone@example.org" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("unparsable") << "exa mple.org" << "" << "Ungültige URL!";
}

void TestBrowserState::loadUrlInternal()
{
    QFETCH(QString, address);
    QFETCH(QString, loaded);
    QFETCH(QString, message);
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.loads.clear();
    f.state->addressController.setText(QStringLiteral("unchanged"));
    f.state->noteTextController.setText(QStringLiteral("note"));
    // Done on return: the view has accepted the request, if any.
    QCOMPARE(f.browser().loadUrlInternal(address), !loaded.isEmpty());
    if (loaded.isEmpty())
        QVERIFY(web.loads.isEmpty());
    else
        QCOMPARE(web.loads, QList<QUrl>{QUrl(loaded)});
    if (message.isEmpty())
        QVERIFY(f.messages.shown.isEmpty());
    else
        QCOMPARE(f.messages.shown, (QList<FakeMessageBar::Message>{{message, 4}}));
    QCOMPARE(f.state->addressController.text(), QStringLiteral("unchanged"));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("note"));
}

void TestBrowserState::goBackWithoutEarlierPage()
{
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.pageStarted(QStringLiteral("A"));
    web.pageStarted(QStringLiteral("B"));
    f.state->noteTextController.setText(QStringLiteral("note"));
    web.canGoBackAnswer = false;
    QSignalSpy backs(&f.browser(), &BrowserState::backFinished);
    f.browser().goBack();
    QCOMPARE(backs.count(), 1);
    QCOMPARE(backs.first().first().toBool(), false);
    QCOMPARE(web.goBackCalls, 0);
    QCOMPARE(f.messages.shown,
             (QList<FakeMessageBar::Message>{{QStringLiteral("Keine weitere Seite in der Historie zurück."), 4}}));
    QCOMPARE(f.state->historyIndex(), 1);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("note"));
}

void TestBrowserState::goBackAtPositionZero()
{
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.pageStarted(QStringLiteral("A"));
    f.state->noteTextController.setText(QStringLiteral("note"));
    web.canGoBackAnswer = true;
    f.browser().goBack();
    QCOMPARE(web.goBackCalls, 1);
    QCOMPARE(f.state->historyIndex(), 0);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("note"));
    QVERIFY(f.messages.shown.isEmpty());
}

void TestBrowserState::goBackWaitsForTheView()
{
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.pageStarted(QStringLiteral("A"));
    web.pageStarted(QStringLiteral("B"));
    web.canGoBackAnswer = true;
    web.holdAnswers = true;
    QSignalSpy backs(&f.browser(), &BrowserState::backFinished);
    QSignalSpy history(&f.browser(), &BrowserState::historyChanged);
    f.browser().goBack();
    QCOMPARE(web.goBackCalls, 0);          // still waiting for the answer to "can go back"
    web.releaseOne();
    QCOMPARE(web.goBackCalls, 1);
    QCOMPARE(f.state->historyIndex(), 1);  // not accepted yet
    QCOMPARE(backs.count(), 0);
    web.releaseOne();
    QCOMPARE(backs.count(), 1);
    QCOMPARE(backs.first().first().toBool(), true);
    QCOMPARE(history.count(), 1);
    QCOMPARE(f.state->historyIndex(), 0);
    QCOMPARE(f.state->addressController.text(), QStringLiteral("A"));
}

void TestBrowserState::openInBrowser()
{
    StateFixture f;
    f.state->initState();
    FakeWebView& web = f.web();
    web.loads.clear();
    f.state->noteTextController.setText(QStringLiteral("excerpt"));
    f.state->addressController.setText(QStringLiteral("typed"));
    QVERIFY(f.state->onOpenInBrowser(QStringLiteral("https://example.org/post")));
    QCOMPARE(web.loads, QList<QUrl>{QUrl(QStringLiteral("https://example.org/post"))});
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("excerpt"));
    QCOMPARE(f.state->addressController.text(), QStringLiteral("typed"));
    QVERIFY(f.state->addressHistory().isEmpty());

    // Refused at once: nothing loads, one uncaught error each, and the
    // caller learns of it.
    const QStringList refused{QStringLiteral("http://[broken"), QString(), QStringLiteral("www.example.de/seite"),
                              QStringLiteral("JavaScript:alert(1)")};
    for (const QString& address : refused) {
        f.log.clear();
        QVERIFY2(!f.state->onOpenInBrowser(address), qPrintable(address));
        QCOMPARE(web.loads.size(), 1);
        QCOMPARE(f.log.lines().size(), 1);
        QVERIFY(f.log.lines().first().startsWith(QLatin1String("Uncaught error in onOpenInBrowser: ")));
    }
}

// Without a kept file the zoom of each site lasts for the run; nothing
// zooms before the first page or on a page of no site.
void TestBrowserState::zoomPerSiteForTheRun()
{
    StateFixture f;
    f.state->initState();
    PageZoom* zoom = f.state->pageZoom();
    QSignalSpy changed(zoom, &PageZoom::percentChanged);
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 100);
    f.web().pageStarted(QStringLiteral("http://a.example/x"));
    zoom->zoomIn();
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 125);
    f.web().pageStarted(QStringLiteral("http://b.example/"));
    QCOMPARE(zoom->percent(), 100);
    zoom->zoomOut();
    QCOMPARE(zoom->percent(), 90);
    f.web().pageStarted(QStringLiteral("http://A.example:8080/y"));   // the same site
    QCOMPARE(zoom->percent(), 125);
    f.web().pageStarted(QStringLiteral("about:blank"));
    QCOMPARE(zoom->percent(), 100);
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 100);
    QCOMPARE(changed.count(), 6);   // 110, 125, 100, 90, 125, 100
}

QTEST_MAIN(TestBrowserState)
#include "tst_browser_state.moc"

void TestBrowserState::welcomeAnswered404_data()
{
    QTest::addColumn<QString>("before");   // what happens before the 404 arrives
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("fallsBack");
    QTest::newRow("404 for the welcome page") << "" << 404 << true;
    QTest::newRow("another error") << "" << 500 << false;
    QTest::newRow("welcome page finished first") << "finished" << 404 << false;
    QTest::newRow("the reader loaded another page") << "typed" << 404 << false;
}

void TestBrowserState::welcomeAnswered404()
{
    QFETCH(QString, before);
    QFETCH(int, status);
    QFETCH(bool, fallsBack);
    StateFixture f(QStringLiteral("http://127.0.0.1:4711"));
    f.state->initState();
    FakeWebView& web = f.web();
    const QUrl welcome(QStringLiteral("http://127.0.0.1:4711/welcome"));
    QCOMPARE(web.loads, QList<QUrl>{welcome});
    web.pageStarted(welcome.toString());
    if (before == QLatin1String("finished")) {
        web.pageFinished(welcome.toString());
    } else if (before == QLatin1String("typed")) {
        f.state->addressController.setText(QStringLiteral("https://example.org/"));
        f.state->browser()->loadUrl();
    }
    web.loads.clear();
    f.log.clear();
    web.delegate.onHttpError(status);

    const QUrl home(QStringLiteral("http://127.0.0.1:4711/"));
    QCOMPARE(web.loads, fallsBack ? QList<QUrl>{home} : QList<QUrl>{});
    const QStringList lines = f.log.lines();
    QCOMPARE(lines.size(), fallsBack ? 2 : 1);   // the HTTP error line, and the one on the home page
    if (fallsBack) {
        QVERIFY(lines[1].contains(QLatin1String("/welcome")) && lines[1].contains(home.toString()));
        QCOMPARE(f.state->addressController.text(), home.toString());
        // The home page's own 404 would be the site's to show.
        web.delegate.onHttpError(404);
        QCOMPARE(web.loads.size(), 1);
    }
}
