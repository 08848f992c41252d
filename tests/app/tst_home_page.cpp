// The home screen: layout, captions, home menu, wiring of the controls, the
// site list tab, and the guarded service bindings.
#include "harness/state_fixture.h"

#include "app/message_bar_widget.h"
#include "app/my_home_page.h"
#include "app/notes_tab.h"
#include "app/platform_registration.h"
#include "app/web_view_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Qt Test runs the private slots one by one in the order they are declared. Each builds its own
// objects, so none relies on what another left behind.
class TestHomePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsAndMenu();
    void firstBuild();
    void enterInFieldsAndButtons();
    void siteListTabIsMadeAnewWhenShown();
    void failingBindingIsLoggedAndStartGoesOn();
    void homeScreenWithoutWebView();
    void messageBarShowsMessagesOneAfterAnother();
};

void TestHomePage::captionsAndMenu()
{
    // The inner parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(MyHomePage::tabCaptions(),
             (QStringList{"Browser ..", ".. my Notes (local file)", ".. published, on Web.", "Notes + Comments"}));
    StateFixture f;
    f.state->initState();
    // The page works on the state through a plain pointer. It is declared after the fixture and so
    // is destroyed before the state it points to.
    MyHomePage page(f.state.get());
    QCOMPARE(page.tabBar()->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(page.tabBar()->tabText(i), MyHomePage::tabCaptions().at(i));
    const QList<QAction*> actions = page.homeMenu()->actions();
    const QStringList texts{"Öffnen", "Text speichern / aktualisieren", "Speichern unter", "Anzeige aktualisieren",
                            "Passphrase festlegen …", "Passphrase entfernen", "Einstellungen …"};
    // Texts and values are matched by position: the second entry shows "Text speichern /
    // aktualisieren" and carries "save" as its data. A new menu entry needs a line in both lists.
    const QStringList values{"open_file",      "save",           "save_as", "update_display",
                             "set_passphrase", "remove_passphrase", "settings"};
    // Comparing the sizes first ends the test on a mismatch, before the loop could index past the
    // end of the actions.
    QCOMPARE(actions.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        QCOMPARE(actions[i]->data().toString(), values[i]);
    }
}

void TestHomePage::firstBuild()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:5000"));
    // This must be set before initState(), which starts the load; with the answer held back, the
    // list is still empty when its label is checked.
    f.documents.holdAnswer = true;   // the start-up load has not finished
    f.state->initState();
    MyHomePage page(f.state.get());
    QCOMPARE(page.currentTab(), 0);
    QCOMPARE(page.addressField()->text(), QStringLiteral("http://127.0.0.1:5000/welcome"));
    QCOMPARE(page.addressField()->placeholderText(), QStringLiteral("Web-Adresse eingeben"));
    QCOMPARE(page.noteField()->placeholderText(), QStringLiteral("Gib hier deinen Text ein"));
    QCOMPARE(page.saveButton()->text(), QStringLiteral("Save to my Notes"));
    QVERIFY(page.notesTab()->emptyLabel()->isVisibleTo(page.notesTab()));
    QCOMPARE(page.notesTab()->emptyLabel()->text(), QStringLiteral("Liste der Notizen ist leer."));
    // The fields follow their controllers and the other way round.
    f.state->addressController.setText(QStringLiteral("http://x.example/"));
    QCOMPARE(page.addressField()->text(), QStringLiteral("http://x.example/"));
    QTest::keyClicks(page.noteField(), QStringLiteral("abc"));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("abc"));
}

void TestHomePage::enterInFieldsAndButtons()
{
    StateFixture f;
    f.state->initState();
    MyHomePage page(f.state.get());
    FakeWebView& web = f.web();
    // Loads made during start-up are dropped here, so the counts below cover only what the keys
    // and buttons cause.
    web.loads.clear();
    page.addressField()->setText(QString());
    f.state->addressController.setText(QString());
    QTest::keyClick(page.addressField(), Qt::Key_Return);
    QCOMPARE(web.loads, QList<QUrl>{QUrl(QStringLiteral("https://"))});
    page.sendButton()->click();
    QCOMPARE(web.loads.size(), 2);
    // Enter in the note field starts a new line and nothing else.
    f.state->noteTextController.setText(QStringLiteral("one"));
    // New text may leave the cursor at the start, where the same keys would give "\ntwoone"
    // instead of "one\ntwo".
    page.noteField()->moveCursor(QTextCursor::End);
    QTest::keyClick(page.noteField(), Qt::Key_Return);
    QTest::keyClicks(page.noteField(), QStringLiteral("two"));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("one\ntwo"));
    QCOMPARE(web.loads.size(), 2);
    // The back button asks the view.
    web.canGoBackAnswer = false;
    page.backButton()->click();
    // The list is compared as a whole, so the earlier steps must not have produced a message
    // either.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Keine weitere Seite in der Historie zurück.")});
}

void TestHomePage::siteListTabIsMadeAnewWhenShown()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:5000"));
    f.state->initState();
    MyHomePage page(f.state.get());
    QCOMPARE(f.webViews.created.size(), 1);   // the browser tab's
    page.tabBar()->setCurrentIndex(3);
    // The view is created when the tab is selected, not along with the page.
    QCOMPARE(f.webViews.created.size(), 2);
    FakeWebView* list = f.webViews.created.last();
    QCOMPARE(list->loads, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:5000/list/"))});
    QVERIFY(!list->delegate.onNavigationRequest);   // no rule, no log
    QVERIFY(list->javaScriptMode == JavaScriptMode::disabled);   // untouched default
    QVERIFY(qobject_cast<WebViewTab*>(page.transientPage()));
    page.tabBar()->setCurrentIndex(0);
    // The page is gone as soon as another tab is current. Coming back makes a third view, one for
    // the browser tab and two for the list tab, instead of reusing the second.
    QVERIFY(!page.transientPage());
    page.tabBar()->setCurrentIndex(3);
    QCOMPARE(f.webViews.created.size(), 3);
    // The browser tab's history is not touched by the list tab.
    QVERIFY(f.state->addressHistory().isEmpty());
}

void TestHomePage::failingBindingIsLoggedAndStartGoesOn()
{
    DebugLogCapture log;
    // The callback gets the name of each component, and throwing from it stands for a binding that
    // fails. The error must stay with that component: its pointer is null while the other three
    // are set.
    auto platform = QtPlatform::bind([](const QString& component) {
        if (component == QLatin1String("url_launcher"))
            throw std::runtime_error("launcher exploded");
    });
    QVERIFY(platform->fileDialogs);
    QVERIFY(platform->documentsDirectory);
    QVERIFY(!platform->urlLauncher);
    QVERIFY(platform->webViewFactory);
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("`url_launcher` threw an error: launcher exploded. The app may not function "
                                        "as expected until you remove this component from the build.")});
}

void TestHomePage::homeScreenWithoutWebView()
{
    // A missing web view: the home screen still shows; operations that need it fail in the log.
    StateFixture f;
    // A second home state is built from changed services, and the fixture lends it the rest. It
    // must be this state, not the fixture's own, that the page and the probe get.
    HomeServices s = f.services();
    s.webViewFactory = nullptr;
    MyHomePageState state(f.settings, s);
    state.initState();
    MyHomePage page(&state);
    QCOMPARE(page.tabBar()->count(), 4);
    // Starting without a web view may log lines of its own, so the log is emptied to count only
    // what loadUrl() writes.
    f.log.clear();
    StateProbe(state).loadUrl();
    QCOMPARE(f.log.lines().size(), 1);
    QVERIFY(f.log.lines().first().startsWith(QLatin1String("Uncaught error in loadUrl")));
}

void TestHomePage::messageBarShowsMessagesOneAfterAnother()
{
    QWidget window;
    window.resize(600, 400);
    MessageBarWidget bar(&window);
    window.show();
    // The clock starts before the first message, so both time limits below are measured from the
    // same moment.
    QElapsedTimer clock;
    clock.start();
    bar.show(QStringLiteral("first"), 2);
    bar.show(QStringLiteral("second"), 3);
    QCOMPARE(bar.currentText(), QStringLiteral("first"));
    // The message on display is not counted as pending; the second one waits its turn and does not
    // replace it.
    QCOMPARE(bar.pendingCount(), 1);
    // QRect::bottom() is top plus height minus one, so in a window 400 high the lowest row is 399.
    QCOMPARE(bar.geometry().bottom(), window.height() - 1);   // at the bottom, full width
    QCOMPARE(bar.width(), window.width());
    QTRY_COMPARE_WITH_TIMEOUT(bar.currentText(), QStringLiteral("second"), 4000);
    // The first message lasts 2 s; the limit is 100 ms lower because timers may fire a little
    // early.
    QVERIFY(clock.elapsed() >= 1900);
    QTRY_COMPARE_WITH_TIMEOUT(bar.currentText(), QString(), 5000);
    // The two durations add up, 2 s and 3 s making 5 s, again less 100 ms. Messages shown at the
    // same time would be gone sooner and fail here.
    QVERIFY(clock.elapsed() >= 4900);
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
