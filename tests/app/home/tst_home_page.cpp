// The home screen: layout, captions, home menu, wiring of the controls, the
// site list tab, and the guarded service bindings.
#include "harness/state_fixture.h"

#include "app/widgets/message_bar_widget.h"
#include "app/home/my_home_page.h"
#include "app/notes/notes_tab.h"
#include "app/home/platform_registration.h"
#include "app/browser/web_view_tab.h"
#include "app/browser/start_page.h"
#include "app/settings/settings_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Drives the home page through clicks and keys and reads the outcome from the fakes in
// StateFixture, which record dialogs, messages, log lines and web view loads. Wherever a page is
// built, initState() has run on its state first, and the state is declared before the page so that
// it outlives it. Fake web views report nothing by themselves: tests call their delegate or
// pageStarted() to play the browser's part. The demo site test is the exception that starts a real
// program and sends it a real request.
class TestHomePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionsAndMenu();
    void shortcutsRunTheCommands();
    void browserAndTabKeys();
    void homeMenuOpensInsideTheWindow();
    void firstBuild();
    void enterInFieldsAndButtons();
    void siteListTabIsMadeAnewWhenShown();
    void failingBindingIsLoggedAndStartGoesOn();
    void homeScreenWithoutWebView();
    void messageBarShowsMessagesOneAfterAnother();
    void withoutASiteTheStartPageShows_data();
    void withoutASiteTheStartPageShows();
    void demoSiteButtonStartsTheDemoSite();
    void startPageOpensTheSettingsAtTheSiteField();
};

void TestHomePage::captionsAndMenu()
{
    QCOMPARE(MyHomePage::tabCaptions(),
             (QStringList{"Browser ..", ".. my Notes (local file)", ".. published, on Web.", "Notes + Comments"}));
    StateFixture f;
    f.state->initState();
    MyHomePage page(f.state.get());
    QCOMPARE(page.tabBar()->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(page.tabBar()->tabText(i), MyHomePage::tabCaptions().at(i));
    // Position ties the three lists below to the menu: entry i must have text i, object name i and
    // key i. A command inserted in the menu needs a row at the same place in each of them.
    const QList<QAction*> actions = page.homeMenu()->actions();
    const QStringList texts{"Rückgängig", "Wiederholen", "Öffnen", "Text speichern / aktualisieren", "Speichern unter", "Anzeige aktualisieren",
                            "Jetzt synchronisieren", "Passphrase festlegen …", "Passphrase entfernen",
                            "Exportieren …", "Importieren …", "Papierkorb …", "Einstellungen …"};
    const QStringList values{"undo",           "redo",           "open_file",      "save",           "save_as",           "update_display",
                             "sync_now",       "set_passphrase", "remove_passphrase", "export_notes",
                             "import_notes",   "trash",          "settings"};
    // An empty sequence states that the command has no key, as for the five entries from
    // set_passphrase to trash.
    const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_O),
                                   QKeySequence(Qt::CTRL | Qt::Key_S),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                                   QKeySequence(Qt::CTRL | Qt::Key_R),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y),
                                   QKeySequence(),
                                   QKeySequence(),
                                   QKeySequence(),
                                   QKeySequence(),
                                   QKeySequence(),
                                   QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    // Stops the test on a different length, which keeps actions[i] in range in the loop.
    QCOMPARE(actions.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        QCOMPARE(actions[i]->objectName(), values[i]);
        QCOMPARE(actions[i]->shortcut(), keys[i]);
        // Qt can leave keys out of context menus, and then the menu would no longer teach them.
        QVERIFY(actions[i]->isShortcutVisibleInContextMenu());
    }
}

// The keyboard reaches every command: the shortcuts run the same operations
// as the menu and the buttons, none of them is taken twice, and the icon-only
// buttons have names.
void TestHomePage::shortcutsRunTheCommands()
{
    StateFixture f;
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(700, 800);
    page.show();
    // Shortcuts are delivered to the active window, so being merely exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    FakeWebView& web = f.web();

    QSet<QKeySequence> taken;
    // The save action is added by hand. Were it also among page.actions(), its key would be met
    // twice and reported as a duplicate. Two enabled actions sharing a key in one context make it
    // ambiguous in Qt, and neither is triggered.
    for (QAction* a : page.actions() + QList<QAction*>{page.saveNoteAction()}) {
        // Commands without a key all have the same empty sequence and would otherwise count as
        // duplicates of each other.
        if (a->shortcut().isEmpty())
            continue;
        QVERIFY2(!taken.contains(a->shortcut()), qPrintable(a->shortcut().toString()));
        taken.insert(a->shortcut());
    }
    QVERIFY(!taken.contains(QKeySequence::Find));   // the notes tab's search
    QVERIFY(!taken.contains(QKeySequence(Qt::Key_F5)));   // the posts tab's refresh

    // With the focus in a text editor, the test also shows that the editor does not swallow the
    // page's keys.
    page.noteField()->setFocus();
    QTest::keySequence(&page, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(f.dialogs.openCalls.size(), 1);
    QTest::keySequence(&page, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);

    // Ctrl+Return saves the note only from the note field.
    f.messages.shown.clear();
    page.addressField()->setFocus();
    QTest::keySequence(page.addressField(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // That nothing happens cannot be polled for, so a save started by mistake gets 100 ms to show
    // itself. The count stays at the 1 left by Ctrl+Shift+S above.
    QTest::qWait(100);
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QVERIFY(f.messages.shown.isEmpty());
    page.noteField()->setFocus();
    QTest::keyClicks(page.noteField(), QStringLiteral("x"));
    QTest::keySequence(page.noteField(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Either outcome proves that the save ran: a second save dialog, or a message about it.
    QTRY_VERIFY_WITH_TIMEOUT(f.dialogs.saveCalls.size() == 2 || !f.messages.shown.isEmpty(), 10000);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("x"));   // no new line

    // Ctrl+L puts the focus into the address field; Alt+Left asks the view.
    QTest::keySequence(&page, QKeySequence(Qt::CTRL | Qt::Key_L));
    QVERIFY(page.addressField()->hasFocus());
    // With no history to go back to, the command must answer with a message, which shows that the
    // key arrived.
    web.canGoBackAnswer = false;
    f.messages.shown.clear();
    QTest::keySequence(&page, QKeySequence(Qt::ALT | Qt::Key_Left));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Keine weitere Seite in der Historie zurück.")});

    for (QToolButton* b : {page.sendButton(), page.backButton(), page.forwardButton(), page.menuButton()}) {
        QVERIFY(!b->toolTip().isEmpty());
        QVERIFY(!b->accessibleName().isEmpty());
    }
    // Tab order: address field, send, back, forward, (page: none here), note field, save.
    page.addressField()->setFocus(Qt::TabFocusReason);
    for (QWidget* next : QList<QWidget*>{page.sendButton(), page.backButton(), page.forwardButton(), page.noteField(),
                                         page.saveButton()}) {
        // The key goes to whatever has the focus now, so each step starts where the last one
        // ended. The last step starts in the note field and would fail if Tab were typed there as
        // a character.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The browser's keys: F5 reloads the page (Ctrl+R stays the notes file's),
// Alt+Right and the forward button go forward, Ctrl+1…4 and Ctrl+Tab switch
// tabs, F6 and Ctrl+Shift+N reach the note field.
void TestHomePage::browserAndTabKeys()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:5000"));
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(700, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    FakeWebView& web = f.web();

    page.addressField()->setFocus();
    QTest::keyClick(page.addressField(), Qt::Key_F5);
    QCOMPARE(web.reloads, 1);
    QTest::keySequence(&page, QKeySequence(Qt::ALT | Qt::Key_Right));
    QCOMPARE(web.forwards, 1);
    QTest::mouseClick(page.forwardButton(), Qt::LeftButton);
    // One from the key and one from the button: both reach the same call on the view.
    QCOMPARE(web.forwards, 2);

    // F6 from the address field: the page is missing here, so the note field.
    QTest::keyClick(page.addressField(), Qt::Key_F6);
    QVERIFY(page.noteField()->hasFocus());
    QTest::keyClick(page.noteField(), Qt::Key_F6);
    QVERIFY(page.addressField()->hasFocus());

    // The rows run in order, each starting from the tab the previous one left: Ctrl+3 gives index
    // 2, Ctrl+Tab 3, Ctrl+Tab again wraps to 0, and Ctrl+Shift+Tab wraps back to 3. The digit keys
    // count from one, the indexes from zero.
    const struct {
        QKeySequence keys;
        int tab;
    } switches[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_3), 2},        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 3},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 0},      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), 3},
        {QKeySequence(Qt::CTRL | Qt::Key_2), 1},        {QKeySequence(Qt::CTRL | Qt::Key_1), 0},
    };
    for (const auto& s : switches) {
        // Changing tabs may leave no widget focused; the page then takes the key itself.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &page, s.keys);
        QCOMPARE(page.currentTab(), s.tab);
    }
    // In another tab F5 is not the page's.
    page.tabBar()->setCurrentIndex(1);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &page, Qt::Key_F5);
    // Still the single reload from the start of the test.
    QCOMPARE(web.reloads, 1);
    QTest::keySequence(&page, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // Pressed on tab 1, the key must switch to the browser tab as well, because the note field can
    // take the focus only there.
    QCOMPARE(page.currentTab(), 0);
    QVERIFY(page.noteField()->hasFocus());
}

// The home menu opens below its button and inside the window.
void TestHomePage::homeMenuOpensInsideTheWindow()
{
    StateFixture f;
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(500, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.menuButton()->click();
    QTRY_VERIFY(page.homeMenu()->isVisible());
    // Menu and page are both top-level windows, so their geometries are in screen coordinates and
    // can be compared directly.
    const QRect menu = page.homeMenu()->geometry();
    QVERIFY2(page.geometry().contains(menu), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(menu.x()).arg(menu.y()).arg(menu.width()).arg(menu.height())));
    // The button's lower edge has to be mapped to the screen first. A button 30 high whose top is
    // at screen y 100 requires a menu top of at least 130.
    QVERIFY(menu.top() >= page.menuButton()->mapToGlobal(QPoint(0, page.menuButton()->height())).y());
    page.homeMenu()->close();
}

void TestHomePage::firstBuild()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:5000"));
    f.documents.holdAnswer = true;   // the start-up load has not finished
    f.state->initState();
    MyHomePage page(f.state.get());
    QCOMPARE(page.currentTab(), 0);
    QCOMPARE(page.addressField()->text(), QStringLiteral("http://127.0.0.1:5000/welcome"));
    QCOMPARE(page.addressField()->placeholderText(), QStringLiteral("Web-Adresse eingeben"));
    QCOMPARE(page.noteField()->placeholderText(), QStringLiteral("Gib hier deinen Text ein"));
    QCOMPARE(page.saveButton()->text(), QStringLiteral("Save to my Notes"));
    // The page is not shown in this test, so isVisible() would be false; isVisibleTo() asks
    // whether the label would appear once its tab does.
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
    // Drops what start-up loaded, so the list below holds just the loads made by the two inputs.
    web.loads.clear();
    page.addressField()->setText(QString());
    f.state->addressController.setText(QString());
    // An empty address loads nothing and says so in the log.
    QTest::keyClick(page.addressField(), Qt::Key_Return);
    QVERIFY(web.loads.isEmpty());
    QCOMPARE(f.log.lines().filter(QStringLiteral("loadUrl")),
             QStringList{QStringLiteral("Uncaught error in loadUrl: invalid URL \"https://\": the address has no host")});
    f.state->addressController.setText(QStringLiteral("example.org"));
    QTest::keyClick(page.addressField(), Qt::Key_Return);
    page.sendButton()->click();
    // One load comes from Enter and one from the send button.
    QCOMPARE(web.loads, (QList<QUrl>{QUrl(QStringLiteral("https://example.org")), QUrl(QStringLiteral("https://example.org"))}));
    // Enter in the note field starts a new line and nothing else.
    f.state->noteTextController.setText(QStringLiteral("one"));
    // Typing goes in at the cursor, so it is moved behind "one" first.
    page.noteField()->moveCursor(QTextCursor::End);
    QTest::keyClick(page.noteField(), Qt::Key_Return);
    QTest::keyClicks(page.noteField(), QStringLiteral("two"));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("one\ntwo"));
    QCOMPARE(web.loads.size(), 2);
    // The back button asks the view.
    web.canGoBackAnswer = false;
    page.backButton()->click();
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Keine weitere Seite in der Historie zurück.")});
}

void TestHomePage::siteListTabIsMadeAnewWhenShown()
{
    StateFixture f(QStringLiteral("http://127.0.0.1:5000"));
    f.state->initState();
    MyHomePage page(f.state.get());
    QCOMPARE(f.webViews.created.size(), 1);   // the browser tab's
    page.tabBar()->setCurrentIndex(3);
    QCOMPARE(f.webViews.created.size(), 2);
    FakeWebView* list = f.webViews.created.last();
    QCOMPARE(list->loads, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:5000/list/"))});
    QVERIFY(!list->delegate.onNavigationRequest);   // no rule, no log
    QVERIFY(list->javaScriptMode == JavaScriptMode::disabled);   // untouched default
    QVERIFY(qobject_cast<WebViewTab*>(page.transientPage()));
    // A site without a list page (any WordPress): its post index instead,
    // once, with one log line.
    f.log.clear();
    // The fake does no networking; the 404 is handed to the tab as a web view would report it.
    list->delegate.onHttpError(404);
    QCOMPARE(list->loads.last(), QUrl(QStringLiteral("http://127.0.0.1:5000/?post_type=post")));
    QCOMPARE(f.log.lines().size(), 1);
    list->delegate.onPageFinished(QStringLiteral("http://127.0.0.1:5000/?post_type=post"));
    // A second 404, now for the post index, must not load again: the count stays at 2, the list
    // page and its replacement. Without that limit a site having neither page would be asked over
    // and over.
    list->delegate.onHttpError(404);
    QCOMPARE(list->loads.size(), 2);
    page.tabBar()->setCurrentIndex(0);
    // Leaving the tab gives up its page, so `list` is not used from here on.
    QVERIFY(!page.transientPage());
    page.tabBar()->setCurrentIndex(3);
    // The browser tab's view, the first list view and a new one for the second visit.
    QCOMPARE(f.webViews.created.size(), 3);
    // The browser tab's history is not touched by the list tab.
    QVERIFY(f.state->addressHistory().isEmpty());
}

void TestHomePage::failingBindingIsLoggedAndStartGoesOn()
{
    // Has to exist before bind(), which logs while it runs.
    DebugLogCapture log;
    // The callback gets a component's name, and throwing from it plays a binding that fails.
    // bind() must catch this for each component separately: the launcher stays null while the
    // other three are made.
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
    // A changed copy of the services goes to a second state; the fixture's own state is left
    // uninitialised here.
    HomeServices s = f.services();
    s.webViewFactory = nullptr;
    MyHomePageState state(f.settings, s);
    state.initState();
    MyHomePage page(&state);
    QCOMPARE(page.tabBar()->count(), 4);
    // Start-up without a web view may log as well; clearing makes the one line below belong to
    // loadUrl().
    f.log.clear();
    state.browser()->loadUrl();
    QCOMPARE(f.log.lines().size(), 1);
    QVERIFY(f.log.lines().first().startsWith(QLatin1String("Uncaught error in loadUrl")));
}

void TestHomePage::messageBarShowsMessagesOneAfterAnother()
{
    QWidget window;
    window.resize(600, 400);
    // Declared after its parent, so it is destroyed first and the window does not try to delete an
    // object on the stack.
    MessageBarWidget bar(&window);
    window.show();
    QElapsedTimer clock;
    clock.start();
    // The second argument is in seconds. The messages follow each other, so "second" appears after
    // about 2 s and the bar is empty after about 2 + 3 = 5 s. The lower bounds of 1900 and 4900 ms
    // leave 100 ms for imprecise timers.
    bar.show(QStringLiteral("first"), 2);
    bar.show(QStringLiteral("second"), 3);
    QCOMPARE(bar.currentText(), QStringLiteral("first"));
    // The message on display is not counted as pending.
    QCOMPARE(bar.pendingCount(), 1);
    // QRect::bottom() is top + height - 1, so in a window 400 high the last row is 399.
    QCOMPARE(bar.geometry().bottom(), window.height() - 1);   // at the bottom, full width
    QCOMPARE(bar.width(), window.width());
    QTRY_COMPARE_WITH_TIMEOUT(bar.currentText(), QStringLiteral("second"), 4000);
    QVERIFY(clock.elapsed() >= 1900);
    QTRY_COMPARE_WITH_TIMEOUT(bar.currentText(), QString(), 5000);
    QVERIFY(clock.elapsed() >= 4900);
}

void TestHomePage::withoutASiteTheStartPageShows_data()
{
    QTest::addColumn<QString>("site");
    // The placeholder address and an empty one must be treated alike: both mean that no site is
    // configured.
    QTest::newRow("built-in placeholder") << QString::fromLatin1(kDefaultSiteBaseUrl);
    QTest::newRow("empty") << QString();
}

void TestHomePage::withoutASiteTheStartPageShows()
{
    QFETCH(QString, site);
    StateFixture f(site);
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Nothing is loaded, least of all the placeholder host.
    QVERIFY(f.web().loads.isEmpty());
    QVERIFY(page.startPage()->isVisible());
    QCOMPARE(page.addressField()->text(), QString());
    QCOMPARE(page.startPage()->settingsButton()->text(), QStringLiteral("Einstellungen öffnen"));
    QCOMPARE(page.startPage()->demoButton()->text(), QStringLiteral("Demo-Seite verwenden"));
    QVERIFY(page.startPage()->findChild<QLabel*>(QStringLiteral("startText"))->text().contains(u"Notiz"));

    // The list tab offers the same two ways on, and makes no web view.
    const int views = f.webViews.created.size();
    page.tabBar()->setCurrentIndex(3);
    // The same tab holds a WebViewTab when a site is set; the cast gives null for that and fails
    // the test.
    auto* offer = qobject_cast<StartPage*>(page.transientPage());
    QVERIFY(offer);
    QVERIFY(offer->isVisible());
    QCOMPARE(offer->demoButton()->text(), QStringLiteral("Demo-Seite verwenden"));
    QCOMPARE(f.webViews.created.size(), views);
    page.tabBar()->setCurrentIndex(0);

    // An address typed in leaves the start page for the web page.
    QTest::keyClicks(page.addressField(), QStringLiteral("example.org"));
    QTest::keyClick(page.addressField(), Qt::Key_Return);
    QCOMPARE(f.web().loads, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
    // Reports the page's start by hand, after which the start page must have given way.
    f.web().pageStarted(QStringLiteral("https://example.org/"));
    QVERIFY(!page.startPage()->isVisible());

    // With a configured site the welcome page loads at once.
    StateFixture g(QStringLiteral("http://127.0.0.1:5000"));
    g.state->initState();
    // No page is built for this state: whether the start page shows is decided in the browser
    // state, not in the widgets.
    QVERIFY(!g.browser().startPageShown());
    QCOMPARE(g.web().loads, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:5000/welcome"))});
}

void TestHomePage::demoSiteButtonStartsTheDemoSite()
{
    QTemporaryDir data;
    // Keeps the demo site's files in a temporary directory, away from the user's data. It must be
    // set before the button is clicked, as the paths checked below lie under it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("KESTROVA_DEMO_SITE_BIN", KESTROVA_DEMO_SITE_BIN);
    StateFixture f(QString::fromLatin1(kDefaultSiteBaseUrl));
    f.state->initState();
    {
        MyHomePage page(f.state.get());
        page.show();
        QTest::mouseClick(page.startPage()->demoButton(), Qt::LeftButton);
        // The port is left open, so the test waits for the prefix alone. Starting a real program
        // can take a while, hence 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(f.state->settings().siteBaseUrl.startsWith(QStringLiteral("http://127.0.0.1:")), 20000);
        // Copied after the wait, when the address, key and password of the running site have
        // arrived in the settings.
        const Settings s = f.state->settings();
        QCOMPARE(f.web().loads, QList<QUrl>{QUrl(s.welcomeUrl())});
        QCOMPARE(page.addressField()->text(), s.welcomeUrl());
        // Key, user and application password as the site keeps them (owner-only).
        const QString dir = data.path() + QStringLiteral("/kestrova/demo-site");
        QFile key(dir + QStringLiteral("/submission.key"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        // The key file may end in a line break, which is not part of the key.
        QCOMPARE(s.submissionKey, QString::fromUtf8(key.readAll()).trimmed());
        // Masks out all but the two read bits: mode 0600 leaves nothing and passes, while 0640
        // leaves ReadGroup and fails.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QCOMPARE(s.wpUser, QStringLiteral("demo"));
        QCOMPARE(s.appPassword.size(), 29);
        // The site answers.
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(s.welcomeUrl())));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        delete reply;
        f.web().pageStarted(s.welcomeUrl());
        QVERIFY(!page.startPage()->isVisible());
        // The log of the whole start is searched, since neither secret may be written there at any
        // step.
        QVERIFY(!f.log.lines().join(u'\n').contains(s.appPassword));
        QVERIFY(!f.log.lines().join(u'\n').contains(s.submissionKey));
    }
    qunsetenv("KESTROVA_DEMO_SITE_BIN");

    // A program that is not there: the page says so.
    qputenv("KESTROVA_DEMO_SITE_BIN", "/nonexistent/kestrova-demo-site");
    StateFixture g(QString::fromLatin1(kDefaultSiteBaseUrl));
    g.state->initState();
    MyHomePage page(g.state.get());
    page.show();
    QTest::mouseClick(page.startPage()->demoButton(), Qt::LeftButton);
    // The failure may be reported after the click has returned, so the label is polled.
    QTRY_VERIFY_WITH_TIMEOUT(page.startPage()->statusLabel()->text().contains(QStringLiteral("nicht gefunden")), 5000);
    // After a failed start the user still has both ways on.
    QVERIFY(page.startPage()->isVisible());
    qunsetenv("KESTROVA_DEMO_SITE_BIN");
}

void TestHomePage::startPageOpensTheSettingsAtTheSiteField()
{
    QTemporaryDir config;
    // Settings the dialog may read or write stay in the temporary directory.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    StateFixture f(QString::fromLatin1(kDefaultSiteBaseUrl));
    f.state->initState();
    MyHomePage page(f.state.get());
    page.show();
    bool sawDialog = false;
    QTimer poll;
    int polls = 0;
    // The click further down does not return while the modal dialog is open, so the checks have to
    // run from a timer inside the dialog's own event loop.
    connect(&poll, &QTimer::timeout, &page, [&sawDialog, &poll, &polls]() {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        // Polls are counted only while the settings dialog is absent: 500 ticks of 20 ms are about
        // 10 seconds. After that any other modal dialog is rejected, the click returns and the
        // test fails instead of waiting forever.
        if (!dialog && ++polls > 500) { // never hang on another dialog
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        }
        if (!dialog)
            return;
        // Stopped before the dialog closes, so no later tick can overwrite the result.
        poll.stop();
        QLineEdit* site = dialog->siteField();
        // Read before reject(), while the dialog still has its focus. The whole text must be
        // selected, so that typing replaces the old address.
        sawDialog = dialog->focusWidget() == site && site->selectedText() == site->text();
        dialog->reject();
    });
    // Must be running before the click, which blocks.
    poll.start(20);
    QTest::mouseClick(page.startPage()->settingsButton(), Qt::LeftButton);
    // False if the dialog did not appear, and also if it opened with another field focused or the
    // text not fully selected.
    QVERIFY(sawDialog);
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
