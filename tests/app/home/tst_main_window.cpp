// The main window and unsaved notes: the title marks them, closing asks
// ("Speichern", "Verwerfen", "Abbrechen" in a real message box) and a save
// that fails keeps the window open; the end of a desktop session saves them.
#include "app/home/main_window.h"
#include "app/home/platform_registration.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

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

// Clicks the button `name` of the unsaved-changes message box once it shows;
// `text` gets the question it asked.
void answerWhenAsked(const QString& name, QString* text)
{
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, text]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("unsavedChangesDialog"))
            return;
        *text = box->text();
        const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>(name);
        if (!buttons.isEmpty())
            buttons.first()->click();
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

private:
    // A window on the notes file in the temporary home, loaded.
    std::unique_ptr<MainWindow> openWindow();
    QString notesFile() const { return home_.path() + QStringLiteral("/Documents/kestrova.notelist.txt"); }
    QString documentOnDisk() const
    {
        return loadNotesFile(notesFile(), keyText(testSettings(), QFileInfo(notesFile()).fileName())).document;
    }

    QTemporaryDir home_;
    QtPlatform platform_; // no web view: the window needs none here
};

void TestMainWindow::initTestCase()
{
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
    QVERIFY(QDir().mkpath(home_.path() + QStringLiteral("/Documents")));
    QApplication::setQuitOnLastWindowClosed(false);
    platform_.documentsDirectory = std::make_unique<QtDocumentsDirectory>();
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
    QVERIFY(window->close());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
