// The main window and unsaved notes: the title marks them, closing asks
// ("Speichern", "Verwerfen", "Abbrechen" in a real message box) and a save
// that fails keeps the window open; the end of a desktop session saves them.
#include "app/home/main_window.h"
#include "app/home/platform_registration.h"
#include "app/notes/notes_sync_session.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/sync/notes_sync.h"
#include "core/sync/sync_link.h"
#include "core/sync/webdav_client.h"
#include "harness/fakes.h"
#include "support/notes_file_fixture.h"
#include "support/webdav_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

constexpr int kWait = 20000;

Settings testSettings()
{
    Settings s;
    s.siteBaseUrl = QStringLiteral("http://127.0.0.1:9");
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

// Clicks the button `name` of the message box `dialog` once it shows (an
// empty name: Return, its default button); `text` gets the question it asked.
void answerWhenAsked(const QString& name, QString* text, const QString& dialog = QStringLiteral("unsavedChangesDialog"))
{
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, text, dialog]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != dialog)
            return;
        *text = box->text();
        if (name.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>(name);
            if (!buttons.isEmpty())
                buttons.first()->click();
        }
        poll->deleteLater();
    });
    poll->start(20);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closeWithUnsavedChanges();
    void sessionEndSavesUnsavedChanges();
    void closeWithATypedNoteSavesItByDefault();
    void closeSyncsFirstWhenASyncIsDue();

private:
    // A window on the notes file in the temporary home, loaded.
    std::unique_ptr<MainWindow> openWindow();
    QString notesFile() const { return home_.path() + QStringLiteral("/Documents/kestrova.notelist.txt"); }
    QString documentOnDisk() const
    {
        return loadNotesFile(notesFile(), keyText(testSettings(), QFileInfo(notesFile()).fileName())).document;
    }

    // The page the window's (fake) view reports as started.
    static void showPage(MainWindow& window, const QString& address)
    {
        static_cast<FakeWebView*>(window.state()->webViewController())->pageStarted(address);
    }

    QTemporaryDir home_;
    QtPlatform platform_; // a fake web view: pages start when a test says so
};

void TestMainWindow::initTestCase()
{
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
    QVERIFY(QDir().mkpath(home_.path() + QStringLiteral("/Documents")));
    QApplication::setQuitOnLastWindowClosed(false);
    platform_.documentsDirectory = std::make_unique<QtDocumentsDirectory>();
    platform_.webViewFactory = std::make_unique<FakeWebViewFactory>();
    qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toUtf8());
    qputenv("KESTROVA_KEYRING", "off");
    qputenv("KESTROVA_SYNC_PASSWORD", WebDavServer::kPassword.toUtf8());
}

std::unique_ptr<MainWindow> TestMainWindow::openWindow()
{
    auto window = std::make_unique<MainWindow>(testSettings(), platform_);
    QSignalSpy loaded(window->state()->notes(), &NotesSession::loadFinished);
    window->show();
    if (loaded.isEmpty())
        loaded.wait(kWait);
    return window;
}

void TestMainWindow::closeWithUnsavedChanges()
{
    auto window = openWindow();
    NotesStore* store = window->state()->notesStore();
    QCOMPARE(window->windowTitle(), QStringLiteral("kestrova.notelist.txt – Kestrova-App"));
    QVERIFY(store->addEntry(QDateTime::currentDateTime(), QStringLiteral("https://a.example/"), QString(),
                            QStringLiteral("ungespeichert")));
    QCOMPARE(window->windowTitle(), QStringLiteral("kestrova.notelist.txt* – Kestrova-App"));

    // Abbrechen: the window stays, with its changes.
    QString asked;
    answerWhenAsked(QStringLiteral("cancel"), &asked);
    QVERIFY(!window->close());
    QTRY_COMPARE_WITH_TIMEOUT(asked, QStringLiteral("Änderungen an kestrova.notelist.txt speichern?"), kWait);
    QTest::qWait(50);
    QVERIFY(window->isVisible());
    QVERIFY(store->hasUnsavedChanges());

    // Speichern that fails (a folder stands where the file goes): the window stays open.
    QVERIFY(QDir().mkdir(notesFile()));
    asked.clear();
    QSignalSpy failed(window->state()->notes(), &NotesSession::saveFailed);
    answerWhenAsked(QStringLiteral("save"), &asked);
    window->close();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWait);
    QTest::qWait(50);
    QVERIFY(window->isVisible());
    QVERIFY(store->hasUnsavedChanges());
    QVERIFY(QDir().rmdir(notesFile()));

    // Speichern: written, then the window closes.
    answerWhenAsked(QStringLiteral("save"), &asked);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kWait);
    QVERIFY(documentOnDisk().contains(QStringLiteral("ungespeichert")));

    // Verwerfen: the window closes and the file stays as it was.
    window = openWindow();
    QVERIFY(window->state()->notesStore()->addEntry(QDateTime::currentDateTime(), QStringLiteral("https://b.example/"),
                                                    QString(), QStringLiteral("verworfen")));
    answerWhenAsked(QStringLiteral("discard"), &asked);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kWait);
    QVERIFY(!documentOnDisk().contains(QStringLiteral("verworfen")));
    QVERIFY(documentOnDisk().contains(QStringLiteral("ungespeichert")));

    // Without changes the window closes at once.
    window = openWindow();
    QVERIFY(window->close());
}

void TestMainWindow::sessionEndSavesUnsavedChanges()
{
    auto window = openWindow();
    QVERIFY(window->state()->notesStore()->addEntry(QDateTime::currentDateTime(), QStringLiteral("https://c.example/"),
                                                    QString(), QStringLiteral("beim Abmelden")));
    QVERIFY(window->saveBeforeSessionEnds());
    QVERIFY(documentOnDisk().contains(QStringLiteral("beim Abmelden")));
    QVERIFY(!window->windowTitle().contains(u'*'));

    // Text in the note field becomes a note of the page shown, without a question.
    showPage(*window, QStringLiteral("https://d.example/seite"));
    window->state()->noteTextController.setText(QStringLiteral("noch getippt"));
    QVERIFY(window->saveBeforeSessionEnds());
    bool kept = false;
    for (const NoteEntry& e : splitNotesDocument(documentOnDisk()))
        kept = kept || (e.comment == QStringLiteral("noch getippt") && e.address == QStringLiteral("https://d.example/seite"));
    QVERIFY(kept);
    QVERIFY(window->close());
}

// Text in the note field that is in no saved note: closing asks "Notiz
// speichern?", and its default answer (Return) saves the note, then closes.
void TestMainWindow::closeWithATypedNoteSavesItByDefault()
{
    auto window = openWindow();
    showPage(*window, QStringLiteral("https://e.example/"));
    window->state()->noteTextController.setText(QStringLiteral("nicht verlieren"));
    QString asked;
    answerWhenAsked(QStringLiteral("cancel"), &asked, QStringLiteral("unsavedNoteDialog"));
    QVERIFY(!window->close());
    QTRY_COMPARE_WITH_TIMEOUT(asked, QStringLiteral("Notiz speichern?"), kWait);
    QTest::qWait(50);
    QVERIFY(window->isVisible());

    asked.clear();
    answerWhenAsked(QString(), &asked, QStringLiteral("unsavedNoteDialog"));
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kWait);
    QCOMPARE(asked, QStringLiteral("Notiz speichern?"));
    QVERIFY(documentOnDisk().contains(QStringLiteral("nicht verlieren")));
}

// A note saved just before closing reaches the WebDAV folder: the window
// syncs first (saying so), then closes.
void TestMainWindow::closeSyncsFirstWhenASyncIsDue()
{
    WebDavServer server;
    QVERIFY(server.start());
    QVERIFY(QFile::remove(notesFile()) || !QFile::exists(notesFile()));
    SyncLinkStore().put(notesFile(), SyncLink::to(normalisedFolderAddress(server.folderUrl()), WebDavServer::kUser));
    auto window = openWindow();
    NotesSyncSession* sync = window->state()->notesSync();
    QTRY_VERIFY_WITH_TIMEOUT(!sync->running(), kWait); // the sync after opening

    showPage(*window, QStringLiteral("https://f.example/"));
    window->state()->noteTextController.setText(QStringLiteral("kurz vor Schluss"));
    QSignalSpy saved(window->state()->notes(), &NotesSession::notesSaved);
    window->state()->notes()->saveTextToFile();
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWait);
    QVERIFY(sync->syncDue());

    QVERIFY(!window->close());
    QVERIFY(window->quitSyncText().contains(QStringLiteral("vor dem Beenden synchronisiert")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), MainWindow::kQuitSyncMs + 2000);

    // What the server holds now, read by another machine.
    QTemporaryDir other;
    SyncRequest req;
    req.notesFile = other.filePath(kDefaultNotesFileName);
    req.keyText = keyText(testSettings(), kDefaultNotesFileName);
    req.folderUrl = server.folderUrl();
    req.user = WebDavServer::kUser;
    req.password = WebDavServer::kPassword;
    req.linkDir = other.filePath(QStringLiteral("links"));
    QVERIFY(syncNotesFile(req).ok());
    QVERIFY(loadNotesFile(req.notesFile, req.keyText).document.contains(QStringLiteral("kurz vor Schluss")));
    SyncLinkStore().remove(notesFile());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
