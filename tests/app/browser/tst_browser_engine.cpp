// The browser tab and the site list tab on the real web engine, against the
// local demo site.
#include "harness/state_fixture.h"
#include "support/demo_site.h"

#include "app/home/my_home_page.h"
#include "app/services/qt_web_view.h"
#include "app/browser/web_view_tab.h"

#include <QTabBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The .invalid top-level domain is reserved and never resolves, so a navigation that got through
// would still reach no server.
const QString kBlocked = QStringLiteral("http://blocked.invalid");

// The state with the real web view and fakes for everything else.
struct EngineFixture {
    // The member order matters: f needs the address of site, and state, declared last, is
    // destroyed first, while the site and the factory still exist.
    DemoSite site{DemoSiteOptions().withBlockedPrefix(kBlocked)};
    StateFixture f{site.baseUrl()};
    QtWebViewFactory factory;
    std::unique_ptr<MyHomePageState> state;

    EngineFixture()
    {
        Settings s = f.settings;
        s.blockedPrefix = kBlocked;
        HomeServices services = f.services();
        services.webViewFactory = &factory;
        state = std::make_unique<MyHomePageState>(s, services);
        f.documents.holdAnswer = true;
    }
    QString url(const QString& path) const { return site.baseUrl() + path; }
    QWebEnginePage* page() const
    {
        // The cast is unchecked and holds only while the state gets its controller from the
        // fixture's QtWebViewFactory.
        return static_cast<QtWebViewController*>(state->webViewController())->webEngineView()->page();
    }
    // Returns before the script has run, so a test must wait for the effect.
    void runJs(const QString& script) { page()->runJavaScript(script); }
    bool logged(const QString& line) const { return f.log.contains(line); }
};

} // namespace

// Each test builds its own EngineFixture, so no history or log line carries over to the next. The
// engine works asynchronously, so the tests poll the log, a flag or a signal spy before they
// compare state.
class TestBrowserEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void welcomePageLoadsAtStart();
    void httpErrorIsLogged();
    void blockedPrefixIsRefusedForLinksAndFrames();
    void backReturnsToThePreviousPage();
    void siteListTabLoadsItsPageEachTimeItIsShown();
};

void TestBrowserEngine::welcomePageLoadsAtStart()
{
    EngineFixture e;
    e.state->initState();
    const QString welcome = e.url(QStringLiteral("/welcome"));
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + welcome), 30000);
    QVERIFY(e.logged(QStringLiteral("Page started loading: ") + welcome));
    QVERIFY(e.f.log.lines().contains(QStringLiteral("Webview is loading (progress: 100%)")));
    QCOMPARE(e.state->addressHistory(), QStringList{welcome});
    QCOMPARE(e.state->addressController.text(), welcome);

    std::optional<QString> title;
    // The title itself is optional, so a separate flag tells an answer without a title from no
    // answer yet.
    bool answered = false;
    e.state->webViewController()->getTitle([&](std::optional<QString> t) {
        title = t;
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    QVERIFY(title.has_value());
    QVERIFY2(title->contains(QStringLiteral("Kestrova")), qPrintable(*title));
}

void TestBrowserEngine::httpErrorIsLogged()
{
    EngineFixture e;
    e.state->initState();
    // Waiting for the first load keeps it from overlapping with the one under test.
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + e.url(QStringLiteral("/welcome"))),
                             30000);
    e.state->addressController.setText(e.url(QStringLiteral("/does-not-exist")));
    e.state->browser()->loadUrl();
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("HTTP error: 404")), 30000);
    QVERIFY(e.logged(QStringLiteral("Page started loading: ") + e.url(QStringLiteral("/does-not-exist"))));
}

void TestBrowserEngine::blockedPrefixIsRefusedForLinksAndFrames()
{
    EngineFixture e;
    e.state->initState();
    const QString welcome = e.url(QStringLiteral("/welcome"));
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + welcome), 30000);

    // A link into the prefix: refused, the page stays.
    e.runJs(QStringLiteral("document.getElementById('blocked').click();"));
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("blocking navigation to ") + kBlocked + QStringLiteral("/watch?v=demo")),
                             15000);
    // The absence of a navigation cannot be polled for, so a late one gets 300 ms to show before
    // the address and the history are compared.
    QTest::qWait(300);
    QCOMPARE(e.page()->url().toString(), welcome);
    QCOMPARE(e.state->addressHistory(), QStringList{welcome});

    // A frame whose address lies in the prefix: refused as well.
    e.state->addressController.setText(e.url(QStringLiteral("/embed")));
    e.state->browser()->loadUrl();
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("blocking navigation to ") + kBlocked + QStringLiteral("/embed/demo")),
                             15000);
    // Only the frame is refused; the page around it still has to finish.
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + e.url(QStringLiteral("/embed"))), 15000);
}

void TestBrowserEngine::backReturnsToThePreviousPage()
{
    EngineFixture e;
    e.state->initState();
    const QString welcome = e.url(QStringLiteral("/welcome"));
    const QString list = e.url(QStringLiteral("/list/"));
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + welcome), 30000);
    e.state->addressController.setText(list);
    e.state->browser()->loadUrl();
    QTRY_VERIFY_WITH_TIMEOUT(e.logged(QStringLiteral("Page finished loading: ") + list), 30000);
    // The extra parentheses stop the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(e.state->addressHistory(), (QStringList{welcome, list}));

    e.state->noteTextController.setText(QStringLiteral("note"));
    // The spy must exist before goBack, or a signal sent at once would be missed.
    QSignalSpy backs(e.state->browser(), &BrowserState::backFinished);
    e.state->browser()->goBack();
    QTRY_COMPARE_WITH_TIMEOUT(backs.count(), 1, 10000);
    QCOMPARE(backs.first().first().toBool(), true);
    // Going back first only moves the index, here from 1 to 0. The page start that follows is
    // recorded like a new visit after that index, so {welcome, list} ends as {welcome, welcome}
    // with index 1.
    QCOMPARE(e.state->historyIndex(), 0);
    QCOMPARE(e.state->addressController.text(), welcome);
    QCOMPARE(e.state->noteTextController.text(), QString());
    // Then the view reports the page start of the earlier page.
    QTRY_COMPARE_WITH_TIMEOUT(e.state->addressHistory(), (QStringList{welcome, welcome}), 30000);
    QCOMPARE(e.state->historyIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(e.page()->url().toString(), welcome, 10000);
}

void TestBrowserEngine::siteListTabLoadsItsPageEachTimeItIsShown()
{
    EngineFixture e;
    e.state->initState();
    // Declared after e, so the window is destroyed before the state it was given.
    MyHomePage home(e.state.get());
    home.resize(900, 700);
    home.show();
    const QString list = e.url(QStringLiteral("/list/"));
    // Leaving the tab must discard its page, so the second round has to find a new page that loads
    // again.
    for (int visit = 0; visit < 2; ++visit) {
        home.tabBar()->setCurrentIndex(3);
        auto* tab = qobject_cast<WebViewTab*>(home.transientPage());
        QVERIFY(tab);
        auto* view = static_cast<QtWebViewController*>(tab->controller())->webEngineView();
        // Attached after the tab was switched, which works because loadFinished arrives through
        // the event loop, and that runs again only in the wait below.
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() > 0, 30000);
        QCOMPARE(view->url().toString(), list);
        QVERIFY(finished.first().first().toBool());
        home.tabBar()->setCurrentIndex(0);
        QVERIFY(!home.transientPage());
    }
    // The list tab left the browser tab's history alone.
    QVERIFY(!e.state->addressHistory().contains(list));
}

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// definition.
QTEST_MAIN(TestBrowserEngine)
#include "tst_browser_engine.moc"
