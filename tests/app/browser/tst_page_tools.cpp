// The browser tab's zoom per site and its find in the page, on the real web
// engine: the demo site (reached as 127.0.0.1 and as localhost, two sites)
// and a local page.
#include "harness/state_fixture.h"
#include "support/demo_site.h"

#include "app/browser/find_bar.h"
#include "app/browser/zoom_button.h"
#include "app/home/my_home_page.h"
#include "app/notes/notes_tab.h"
#include "app/services/qt_web_view.h"
#include "core/config/site_zoom.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

class TestPageTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoomIsKeptPerSiteAndAppliedWhenItsPagesLoad();
    void findInThePageCountsAndMovesBetweenMatches();
};

namespace {

// The demo site's links to the blocked prefix lead nowhere (no lookups).
const QString kBlocked = QStringLiteral("http://blocked.invalid");

// The home screen on the real web view, with its zoom kept in a file of the test's own.
struct ToolsFixture {
    DemoSite site{DemoSiteOptions().withBlockedPrefix(kBlocked)};
    StateFixture f{site.baseUrl()};
    QTemporaryDir data;
    SiteZoom zoom{data.filePath(QStringLiteral("kestrova/site-zoom"))};
    QtWebViewFactory factory;
    std::unique_ptr<MyHomePageState> state;
    std::unique_ptr<MyHomePage> page;

    ToolsFixture()
    {
        HomeServices services = f.services();
        services.webViewFactory = &factory;
        services.siteZoom = &zoom;
        f.documents.holdAnswer = true;
        f.settings.blockedPrefix = kBlocked;
        state = std::make_unique<MyHomePageState>(f.settings, services);
        state->initState();
        page = std::make_unique<MyHomePage>(state.get());
        page->resize(900, 800);
        page->show();
    }
    QWebEngineView* view() const
    {
        return static_cast<QtWebViewController*>(state->webViewController())->webEngineView();
    }
    // Where the keys typed "on the page" go.
    QWidget* pageKeys() const { return view()->focusProxy() ? view()->focusProxy() : view(); }
    bool load(const QString& url)
    {
        state->addressController.setText(url);
        state->browser()->loadUrl();
        return kestrova::test::waitUntil([&]() { return f.log.contains(QStringLiteral("Page finished loading: ") + url); }, 30000);
    }
    // The zoom the page itself sees.
    double pageZoom()
    {
        std::optional<double> ratio;
        view()->page()->runJavaScript(QStringLiteral("window.devicePixelRatio"),
                                      [&](const QVariant& v) { ratio = v.toDouble(); });
        if (!kestrova::test::waitUntil([&]() { return ratio.has_value(); }, 10000))
            return -1;
        return *ratio;
    }
    bool zoomIs(double expected) { return qAbs(pageZoom() - expected) < 0.001; }
    void keys(const QKeySequence& keys)
    {
        pageKeys()->setFocus();
        QTest::keySequence(pageKeys(), keys);
    }
};

} // namespace

void TestPageTools::zoomIsKeptPerSiteAndAppliedWhenItsPagesLoad()
{
    ToolsFixture t;
    QVERIFY(QTest::qWaitForWindowActive(t.page.get()));
    const QString first = t.site.baseUrl() + QStringLiteral("/welcome");
    QVERIFY(t.load(first));
    ZoomButton* button = t.page->zoomButton();
    QVERIFY(!button->isVisible());   // at 100 %

    // Ctrl+Plus twice on the page: 125 %, shown and kept for the site.
    t.keys(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    t.keys(QKeySequence(Qt::CTRL | Qt::Key_Equal));   // where "+" needs Shift
    QCOMPARE(t.view()->page()->zoomFactor(), 1.25);
    QTRY_VERIFY_WITH_TIMEOUT(t.zoomIs(1.25), 10000);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Zoom 125 %"));
    QCOMPARE(SiteZoom(t.zoom.file()).percentFor(QStringLiteral("127.0.0.1")), 125);

    // Another site (the same server by another name) has its own zoom.
    const QString other = QString(t.site.baseUrl()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))
        + QStringLiteral("/welcome");
    QVERIFY(t.load(other));
    QCOMPARE(t.state->pageZoom()->site(), QStringLiteral("localhost"));
    QTRY_VERIFY_WITH_TIMEOUT(t.zoomIs(1.0), 10000);
    QVERIFY(!button->isVisible());
    t.keys(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QTRY_VERIFY_WITH_TIMEOUT(t.zoomIs(0.9), 10000);

    // Back on the first site, a page of it loads at its zoom; one another
    // window kept meanwhile counts.
    SiteZoom(t.zoom.file()).setPercent(QStringLiteral("127.0.0.1"), 150);
    QVERIFY(t.load(t.site.baseUrl() + QStringLiteral("/list/")));
    QTRY_VERIFY_WITH_TIMEOUT(t.zoomIs(1.5), 10000);
    QCOMPARE(button->text(), QStringLiteral("Zoom 150 %"));

    // Ctrl+0 and a click on the button both go back to 100 %, which is not kept.
    t.keys(QKeySequence(Qt::CTRL | Qt::Key_0));
    QTRY_VERIFY_WITH_TIMEOUT(t.zoomIs(1.0), 10000);
    QCOMPARE(t.zoom.percentFor(QStringLiteral("127.0.0.1")), 100);
    t.keys(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(t.view()->page()->zoomFactor(), 1.0);
    QVERIFY(!button->isVisible());
    QCOMPARE(t.zoom.percentFor(QStringLiteral("localhost")), 90);
}

void TestPageTools::findInThePageCountsAndMovesBetweenMatches()
{
    ToolsFixture t;
    QVERIFY(QTest::qWaitForWindowActive(t.page.get()));
    const QString path = t.data.filePath(QStringLiteral("fruit.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body><p><a href=\"#unten\">Apfel und Birne.</a></p><p>Ein APFEL.</p>"
               "<div style=\"height: 4000px\"></div><p id=\"unten\">Noch ein apfel.</p></body></html>");
    file.close();
    QVERIFY(t.load(QUrl::fromLocalFile(path).toString()));
    FindBar* bar = t.page->findBar();
    QVERIFY(!bar->isVisible());

    // Ctrl+F on the page opens the bar with the focus in its field.
    t.keys(QKeySequence::Find);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->field()->hasFocus());

    QSignalSpy searched(bar, &FindBar::searched);
    auto count = [&]() {
        return searched.isEmpty() ? QString() : searched.last().first().toString();
    };
    QTest::keyClicks(bar->field(), QStringLiteral("apfel"));
    QTRY_COMPARE_WITH_TIMEOUT(count(), QStringLiteral("1 von 3"), 10000);   // case does not count

    const struct {
        QWidget* to;
        QKeySequence keys;
        const char* shown;
    } moves[] = {
        {bar->field(), QKeySequence(Qt::Key_Return), "2 von 3"},
        {bar->field(), QKeySequence(Qt::Key_F3), "3 von 3"},
        {t.pageKeys(), QKeySequence(Qt::Key_F3), "1 von 3"},   // round again, also from the page
        {bar->field(), QKeySequence(Qt::SHIFT | Qt::Key_Return), "3 von 3"},
        {t.pageKeys(), QKeySequence(Qt::SHIFT | Qt::Key_F3), "2 von 3"},
    };
    for (const auto& m : moves) {
        searched.clear();
        m.to->setFocus();
        QTest::keySequence(m.to, m.keys);
        QTRY_COMPARE_WITH_TIMEOUT(count(), QString::fromLatin1(m.shown), 10000);
    }
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(count(), QStringLiteral("3 von 3"), 10000);

    bar->field()->setFocus();
    QTest::keyClicks(bar->field(), QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(count(), QStringLiteral("Kein Treffer"), 10000);
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("Kein Treffer"));

    // Escape closes it; the focus goes back to the page, which stays at the
    // match (far down), not at its first link.
    QTRY_VERIFY_WITH_TIMEOUT(t.view()->page()->scrollPosition().y() > 2000, 10000);
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(t.view()->isAncestorOf(QApplication::focusWidget()) || t.view()->hasFocus());
    QTest::qWait(300);   // what the page does with the focus it got
    QVERIFY2(t.view()->page()->scrollPosition().y() > 2000, qPrintable(QString::number(t.view()->page()->scrollPosition().y())));
    // Opened again: the text is kept and searched again.
    searched.clear();
    t.keys(QKeySequence::Find);
    QCOMPARE(bar->field()->selectedText(), QStringLiteral("apfelx"));
    QTRY_COMPARE_WITH_TIMEOUT(count(), QStringLiteral("Kein Treffer"), 10000);

    // In the notes tab Ctrl+F is the notes search.
    t.page->tabBar()->setCurrentIndex(1);
    QTest::keySequence(t.page->notesTab(), QKeySequence::Find);
    QVERIFY(t.page->notesTab()->searchField()->hasFocus());
}

QTEST_MAIN(TestPageTools)
#include "tst_page_tools.moc"
