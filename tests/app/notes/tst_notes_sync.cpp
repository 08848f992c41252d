// The app's sync of its notes file with a WebDAV folder (a real Apache
// mod_dav): after the start-up load, after a save, on "Jetzt
// synchronisieren", and the notes tab's status line.
#include "harness/state_fixture.h"
#include "support/webdav_server.h"

#include "app/notes/notes_sync_session.h"
#include "app/notes/notes_tab.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"
#include "core/sync/notes_sync.h"
#include "core/sync/webdav_client.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// One slot carries the whole scenario, and its stages build on each other: every stage waits for
// the next value of the same count of finished syncs.
class TestNotesSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("KESTROVA_KEYRING", "off");
        qputenv("KESTROVA_SYNC_PASSWORD", WebDavServer::kPassword.toUtf8());
    }
    void syncsOnOpenAfterSaveAndOnDemand();
};

void TestNotesSync::syncsOnOpenAfterSaveAndOnDemand()
{
    WebDavServer server;
    QVERIFY(server.start());
    StateFixture f;
    // Per-user data goes below the fixture's home. This has to be set before the link store and
    // the state look for their directories.
    qputenv("XDG_DATA_HOME", (f.home.path() + QStringLiteral("/data")).toUtf8());
    const QString file = defaultNotesFilePath(f.documents.path);
    const QString keyText = QStringLiteral("k7") + kDefaultNotesFileName + QStringLiteral("#Q");

    // The other machine put two notes on the server.
    QTemporaryDir other;
    const QString otherFile = other.filePath(kDefaultNotesFileName);
    // The document starts as a single space, and each entry is put in front of what is there, so
    // note 2 ends up above note 1.
    QString doc = QStringLiteral(" ");
    doc.prepend(buildNoteEntry(QDateTime::currentDateTime(), QStringLiteral("https://a.example/1"), QStringLiteral("t"),
                 QStringLiteral("von drüben 1")));
    doc.prepend(buildNoteEntry(QDateTime::currentDateTime(), QStringLiteral("https://a.example/2"), QStringLiteral("t"),
                 QStringLiteral("von drüben 2")));
    QVERIFY(saveNotesFile(otherFile, keyText, doc).ok);
    SyncRequest otherSync;
    otherSync.notesFile = otherFile;
    otherSync.keyText = keyText;
    otherSync.folderUrl = server.folderUrl();
    otherSync.user = WebDavServer::kUser;
    otherSync.password = WebDavServer::kPassword;
    // The request has its own link directory, so the two machines simulated in this one process
    // don't share their link data.
    otherSync.linkDir = other.filePath(QStringLiteral("links"));
    QVERIFY(syncNotesFile(otherSync).ok());

    // This machine's file is linked but not there yet.
    SyncLinkStore().put(file, SyncLink::to(normalisedFolderAddress(server.folderUrl()), WebDavServer::kUser));
    NotesTab tab(f.state->notes(), f.state->publisher(), f.state->notesSync());
    NotesSyncSession* sync = f.state->notesSync();
    // The spy is connected before the start-up so that the first sync can't finish unseen. Its
    // count adds up: 1 after the load, 2 after the save, 3 after the sync on demand.
    QSignalSpy ends(sync, &NotesSyncSession::finished);
    QVERIFY(f.startUp());
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 1, 20000);
    QVERIFY(ends.at(0).at(0).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(f.notes().store()->entries().size(), std::size_t(2), 10000);
    QVERIFY(f.messages.texts().contains(QStringLiteral("Notizen aus der Datei übernommen: 2")));
    QVERIFY(tab.syncStatusLabel()->text().startsWith(QStringLiteral("Synchronisiert um ")));
    QVERIFY(!tab.syncStatusLabel()->isHidden());

    // A save goes up a few seconds later.
    f.state->noteTextController.setText(QStringLiteral("von hier"));
    QVERIFY(f.saveNote());
    // The sync waits for its delay after a save, so the limit is that delay plus 15 seconds for
    // the transfer.
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, NotesSyncSession::kAfterSaveDelayMs + 15000);
    // Running the other machine's request again brings the note into its file, where the loop
    // below looks for it.
    QVERIFY(syncNotesFile(otherSync).ok());
    bool arrived = false;
    for (const NoteEntry& e : splitNotesDocument(loadNotesFile(otherFile, keyText).document))
        arrived = arrived || e.comment == QStringLiteral("von hier");
    QVERIFY(arrived);

    // Offline: said in the status line; the local file stays as it is.
    server.stop();
    // Taken after the server has stopped and before the sync, as raw bytes, so that even a rewrite
    // with the same notes but other bytes would show.
    const QByteArray before = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    sync->syncNow();
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 3, 20000);
    QCOMPARE(tab.syncStatusLabel()->text(), QStringLiteral("Offline – Änderungen werden später übertragen"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), before);
}

QTEST_MAIN(TestNotesSync)
#include "tst_notes_sync.moc"
