// Saving, opening and refreshing notes files on the home screen state, and the
// encrypted notes file underneath, with real files in a temporary folder.
#include "harness/state_fixture.h"

#include "app/notes/notes_tab.h"

#include "app/services/qt_services.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Exercises the way of notes between the working document, the encrypted file and the entry list.
// The helpers run a fixture's start-up, save, open and load until they finish or kWait
// milliseconds pass, and documentIn decrypts a file on its own, so that the state is checked
// against the disk and not against itself. Two texts matter throughout: notesContent() is the
// working document, fileContent() the one last read or written; they differ while changes are
// unsaved or after a failed load. The key of a file depends on its name, which is why renaming and
// picking paths get tests of their own.
constexpr int kWait = 20000;
// Goes into the path and also into the key text, so a file written by a test under this name opens
// in the state only if both use the same constant.
const QString kDefaultName = QStringLiteral("kestrova.notelist.txt");

// Built from the fixture's documents folder. Two fixtures given the same folder therefore share
// one notes file, which saveThenReopen relies on.
QString defaultFile(const StateFixture& f)
{
    return f.documents.path + QLatin1Char('/') + kDefaultName;
}

// A file that cannot be opened gives an empty array, just as an empty file does. Comparisons with
// it mean something only where the file is known to exist.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces what the file held before. The QFile closes at the end of the function, so the bytes
// are on disk when the caller goes on to load them.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool startUp(StateFixture& f)
{
    return f.startUp(kWait);
}

// The result says that the save came to its end in time, not that a file was written: a cancelled
// dialog and a failed write return true as well. Tests have to look at the message, the log or the
// file.
bool save(StateFixture& f, bool saveAs = false)
{
    return f.saveNote(saveAs, kWait);
}

// An `answer` of nullopt is a cancelled dialog, a path is the file picked in it.
bool open(StateFixture& f, const std::optional<QString>& answer)
{
    return f.open(answer, kWait);
}

using LoadStatus = NotesSession::LoadStatus;

// Flat copy of the session's own outcome. While `finished` is false the other two fields hold
// their defaults and say nothing about the load.
struct LoadOutcome {
    bool finished = false;
    LoadStatus status = LoadStatus::none;
    QString error;
};

bool loadNotes(StateFixture& f, const QString& path, LoadOutcome& out)
{
    QFuture<NotesSession::LoadOutcome> future = f.notes().loadNotes(path);
    const bool ok = kestrova::test::waitUntil([&future]() { return future.isFinished(); }, kWait);
    // Reset first, because tests pass the same object to several loads and a timeout must not show
    // the status of the load before.
    out = {};
    // result() needs a result to be there; a future that was cancelled is finished too, but has
    // none.
    if (ok && future.resultCount() == 1) {
        out.finished = true;
        out.status = future.result().status;
        out.error = future.result().error;
    }
    return out.finished;
}

// Writes the working document to a file of its own, so that the state holds
// a key derived by a real save; returns that key. The log is cleared after.
QByteArray keyOfAnEarlierSave(StateFixture& f)
{
    QFuture<NotesSession::StorageOutcome> written =
        f.notes().saveNotes(f.home.path() + QStringLiteral("/vorher.ksvn"), true);
    // isFinished is awaited before result() is read. A timeout or a failed write gives an empty
    // array, which callers notice by checking for 32 bytes.
    if (!kestrova::test::waitUntil([&written]() { return written.isFinished(); }, kWait) || !written.result().ok)
        return QByteArray();
    // Callers compare the whole log with a single expected line, so the lines of this save have to
    // go.
    f.log.clear();
    return f.state->encryptionKey().value_or(QByteArray());
}

// Counts every signal the parts of the state emit.
struct AllSignals {
    // Held by pointer because a QSignalSpy, being a QObject, can be neither copied nor moved when
    // the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Counting starts here, so the object is made after the set-up whose signals should not count.
    // The loop begins at method 0 and so takes in inherited signals, such as destroyed().
    explicit AllSignals(const QList<QObject*>& objects)
    {
        for (QObject* o : objects) {
            const QMetaObject* meta = o->metaObject();
            for (int i = 0; i < meta->methodCount(); ++i)
                if (meta->method(i).methodType() == QMetaMethod::Signal)
                    spies.push_back(std::make_unique<QSignalSpy>(o, meta->method(i)));
        }
    }
    int count() const
    {
        int n = 0;
        for (const auto& s : spies)
            n += int(s->count());
        return n;
    }
};

// The document a notes file holds, read with the fixture's key texts.
QString documentIn(const StateFixture& f, const QString& path)
{
    // The key text is made from the name the file has now, as the state does it. A file copied to
    // another name is therefore reported as not loadable.
    const LoadResult r = loadNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()));
    // On failure the reason is returned in place of the document, so a failing comparison prints
    // why the file could not be read.
    return r.status == LoadResult::Loaded ? r.document : QStringLiteral("<not loadable: %1>").arg(r.error);
}

QByteArray b64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

} // namespace

// Nothing is kept in members: the tests build what they need on their own stack, so they can run
// singly and in any order. A slot ending in _data fills the table for the slot of the same name,
// which runs once per row.
class TestNotesFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialRecord();
    void startUpThenFirstSave();
    void documentsDirectoryIsCreated();
    void saveAs();
    void emptyAndRepeatedNotes();
    void saveThenReopen();
    void openDialog();
    void renamedFileIsNotOverwritten();
    void refreshBringsBackRemovedEntries();
    void unsavedChangesAreAskedAbout();
    void titleRequestFails();
    void failingWrite_data();
    void failingWrite();
    void malformedFiles_data();
    void malformedFiles();
    void loadNotesWithoutWork();
    void loadNotesAcceptsLooseLayout();
    void savesInQuickSuccession();
    void homeMenuDispatch();
    void entriesFollowTheSavedDocument();
    void outsideChangeIsTakenOver();
    void stateGoesDuringASave();
};

void TestNotesFiles::initialRecord()
{
    StateFixture f;
    const MyHomePageState& s = *f.state;
    // The blank document is a single space, not an empty string. The tests of failed loads depend
    // on this difference: there fileContent() becomes empty.
    QCOMPARE(s.fileContent(), QStringLiteral(" "));
    QCOMPARE(s.notesContent(), QStringLiteral(" "));
    QVERIFY(!s.currentFilePath());
    QVERIFY(!s.encryptionKey());
    QVERIFY(s.noteElements().empty());
}

void TestNotesFiles::startUpThenFirstSave()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    QVERIFY(f.log.contains(QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + path));
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(path));
    // Start-up makes the missing file the current one without creating it; the first save does
    // that.
    QVERIFY(!QFile::exists(path));

    const QString address = QStringLiteral("https://example.org/a");   // 21 characters
    // Puts the address into the address field, as the end of the test shows, and the saved note
    // takes it from the page.
    f.web().pageStarted(address);
    f.state->noteTextController.setText(QStringLiteral("Gute Quelle\nsiehe unten"));
    // Set up before the save, because a spy counts from its creation on.
    QSignalSpy saved(&f.notes(), &NotesSession::notesSaved);
    QVERIFY(save(f));

    // No dialog is needed: start-up has already set a current path, and a plain save writes there.
    QVERIFY(f.dialogs.saveCalls.isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.messages.shown,
             (QList<FakeMessageBar::Message>{{QStringLiteral("Text erfolgreich gespeichert in: ") + path, 4}}));
    QVERIFY(f.log.contains(QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!")));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toString(), path);

    // The id is made of the date 14.03.2024, the time 09.05.07 and the length of the address, 21.
    // The line break of the remark is stored as " <br>", and the title stands in quotation marks.
    const QString entry = QStringLiteral(
        "<div id=\"14.03.2024.09.05.07.21\"><a href=\"https://example.org/a\">https://example.org/a</a> "
        "(14.03.2024)<div id=\"pgtit\">\"Startseite\"</div><div id=\"comment\">Gute Quelle <br>siehe unten</div></div>");
    // The new entry goes in front of the document, so the single space of the blank one stays at
    // the end.
    QCOMPARE(f.state->notesContent(), entry + QStringLiteral(" "));
    QCOMPARE(f.state->fileContent(), f.state->notesContent());
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    QCOMPARE(f.state->noteElements().front().id, QStringLiteral("14.03.2024.09.05.07.21"));
    QCOMPARE(documentIn(f, path), f.state->notesContent());
    QVERIFY(f.state->encryptionKey());
    QCOMPARE(f.state->encryptionKey()->size(), 32);
    // The fields keep their text.
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Gute Quelle\nsiehe unten"));
    QCOMPARE(f.state->addressController.text(), address);
}

void TestNotesFiles::documentsDirectoryIsCreated()
{
    QTemporaryDir home;
    // Environment variables belong to the whole process and would reach the tests that run later,
    // so the old values are kept.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // The config folder moves along with the home folder, since a user-dirs.dirs in the real one
    // could name another documents folder.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // A guard and not code at the end, because a failing QVERIFY returns from the function early.
    auto restore = qScopeGuard([&]() {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", oldHome);
        // Null means the variable was not set. Putting back an empty value would leave it set, so
        // it is removed instead.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });

    const QString expected = home.path() + QStringLiteral("/Documents");
    QVERIFY(!QFileInfo::exists(expected));
    QtDocumentsDirectory documents;
    std::optional<QString> answer;
    // `answer` is captured by reference and filled when the path is known, which may be after this
    // call has returned; hence the wait that follows.
    documents.documentsPath([&](const QString& p) { answer = p; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kWait);
    // Canonical paths, as the temporary folder may be reached through a symbolic link.
    // canonicalFilePath() is empty for a path that does not exist, so two missing folders would
    // compare equal; the isDir check after it rules that out.
    QCOMPARE(QFileInfo(*answer).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    QVERIFY(QFileInfo(expected).isDir());
}

void TestNotesFiles::saveAs()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    f.state->noteTextController.setText(QStringLiteral("erste Notiz"));
    QVERIFY(save(f));
    // The encrypted bytes serve to prove that the file was not written again, since rewriting even
    // the same document changes them.
    const QByteArray saved = readAll(path);
    const QString document = f.state->notesContent();

    // Cancelled: nothing written, nothing added, the current file stays.
    f.messages.shown.clear();
    // This text stays in the field after the cancelled save, and the second Save As below writes
    // it without its being typed again.
    f.state->noteTextController.setText(QStringLiteral("zweite Notiz"));
    f.dialogs.saveAnswer = std::nullopt;
    QVERIFY(save(f, true));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QCOMPARE(f.dialogs.saveCalls[0].title, QStringLiteral("Save File As"));
    QCOMPARE(f.dialogs.saveCalls[0].proposedName, kDefaultName);
    QCOMPARE(f.dialogs.saveCalls[0].extensions, (QStringList{QStringLiteral("ksvn"), QStringLiteral("txt")}));
    QCOMPARE(f.messages.shown,
             (QList<FakeMessageBar::Message>{{QStringLiteral("nicht gespeichert / Speichern abgebrochen."), 4}}));
    QCOMPARE(readAll(path), saved);
    // The entry is not added before a path is known, so cancelling leaves the working document
    // without the new note.
    QCOMPARE(f.state->notesContent(), document);
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(path));

    // A picked path is written and becomes the current file; the password is
    // its base name only.
    const QString other = f.home.path() + QStringLiteral("/anders.ksvn");
    f.dialogs.saveAnswer = other;
    f.messages.shown.clear();
    QVERIFY(save(f, true));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Text erfolgreich gespeichert in: ") + other});
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(other));
    // Save As moves on to the new file; the one that was current before keeps its bytes.
    QCOMPARE(readAll(path), saved);
    QCOMPARE(documentIn(f, other), f.state->notesContent());
    QVERIFY(f.state->notesContent().startsWith(QStringLiteral("<div id=")));
    QVERIFY(f.state->notesContent().contains(QStringLiteral("zweite Notiz")));
}

void TestNotesFiles::emptyAndRepeatedNotes()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    f.state->noteTextController.setText(QStringLiteral("einmal"));
    QVERIFY(save(f));
    const QString document = f.state->notesContent();
    const QByteArray first = readAll(path);

    // The same note again for the same page, spelled otherwise: nothing
    // added, the file written again, and the message says so.
    f.web().pageStarted(f.settings.welcomeUrl() + QStringLiteral("#unten"));
    // Neither the "#unten" added to the address nor this other title makes it another note: what
    // counts is the same remark on the same page.
    f.web().title = QStringLiteral("Andere Seite");
    f.messages.shown.clear();
    QVERIFY(save(f));
    QCOMPARE(f.state->notesContent(), document);
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Diese Notiz gibt es schon.")});
    const QByteArray second = readAll(path);
    QVERIFY(second != first);   // new salt and IV

    // For another page it is a note of its own.
    f.web().pageStarted(QStringLiteral("https://example.org/anderswo"));
    f.messages.shown.clear();
    QVERIFY(save(f));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Text erfolgreich gespeichert in: ") + path});
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    // The newer note comes first, so the entry for the other page is found at the front.
    QCOMPARE(f.state->noteElements().front().address, QStringLiteral("https://example.org/anderswo"));
    const QString both = f.state->notesContent();

    // An empty note: the unchanged document is written again, with success.
    const QByteArray third = readAll(path);
    f.state->noteTextController.clear();
    f.messages.shown.clear();
    QVERIFY(save(f));
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Text erfolgreich gespeichert in: ") + path});
    QVERIFY(readAll(path) != third);
    // The bytes have changed but the decrypted document is the same, so the empty remark caused a
    // new write and no new entry.
    QCOMPARE(documentIn(f, path), both);
    QCOMPARE(f.state->noteElements().size(), size_t(2));
}

void TestNotesFiles::saveThenReopen()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    // Holds characters that HTML has to escape, while the remark below brings umlauts and a dash:
    // both have to survive encoding, encryption and reading back.
    f.web().title = QStringLiteral("Über uns & <mehr>");
    f.state->noteTextController.setText(QStringLiteral("Grüße aus Köln – Maß und Öl"));
    QVERIFY(save(f));

    StateFixture g;
    // Has to be set before start-up, which then finds the file saved by `f` and loads it.
    g.documents.path = f.documents.path;
    QSignalSpy loads(&g.notes(), &NotesSession::loadFinished);
    QVERIFY(startUp(g));
    const QStringList lines = g.log.lines();
    const qsizetype decrypted = lines.indexOf(QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!"));
    const qsizetype loaded = lines.indexOf(QStringLiteral("Datei erfolgreich geladen: ") + path);
    // indexOf gives -1 for a missing line. Without this check a missing "entschlüsselt" line would
    // pass the next one, as a found position of 0 is greater than -1.
    QVERIFY(decrypted >= 0);
    QVERIFY(loaded > decrypted);
    QCOMPARE(g.state->currentFilePath(), std::optional<QString>(path));
    QCOMPARE(g.state->fileContent(), f.state->fileContent());
    QCOMPARE(g.state->notesContent(), g.state->fileContent());
    QVERIFY(g.state->fileContent().contains(QStringLiteral("Grüße aus Köln – Maß und Öl")));
    // The document holds the title escaped; the entry's fields, checked below, hold it unescaped
    // but still with its quotation marks.
    QVERIFY(g.state->fileContent().contains(QStringLiteral("\"Über uns &amp; &lt;mehr&gt;\"")));
    QCOMPARE(g.state->noteElements().size(), size_t(1));
    const NoteEntry& fields = g.state->noteElements().front();
    QCOMPARE(fields.comment, QStringLiteral("Grüße aus Köln – Maß und Öl"));
    QCOMPARE(fields.title, QStringLiteral("\"Über uns & <mehr>\""));
    QVERIFY(g.state->encryptionKey());
    // Start-up reads the file a single time and reports it once, with the path and the status.
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads.first(), (QList<QVariant>{path, QVariant::fromValue(LoadStatus::loaded)}));

    // The reopened state saves over the same file without a dialog.
    g.state->noteTextController.setText(QStringLiteral("noch eine"));
    QVERIFY(save(g));
    QVERIFY(g.dialogs.saveCalls.isEmpty());
    QCOMPARE(documentIn(g, path), g.state->notesContent());
    QCOMPARE(g.state->noteElements().size(), size_t(2));
}

void TestNotesFiles::openDialog()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString start = defaultFile(f);

    // Cancelled.
    f.log.clear();
    QVERIFY(open(f, std::nullopt));
    QCOMPARE(f.dialogs.openCalls, (QList<QStringList>{{QStringLiteral("ksvn"), QStringLiteral("txt")}}));
    // The whole log is compared, which is why it was cleared: cancelling writes this line and no
    // other.
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Keine Datei ausgewählt oder Vorgang abgebrochen.")});
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(start));

    // The dialog fails: an uncaught error, nothing else.
    f.log.clear();
    f.dialogs.throwOnOpen = true;
    QVERIFY(open(f, std::nullopt));
    // Switched off at once, so that the later opens in this test get their answers again.
    f.dialogs.throwOnOpen = false;
    QCOMPARE(f.log.lines().size(), 1);
    QVERIFY(f.log.lines()[0].contains(QStringLiteral("open dialog failed")));
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(start));
    QVERIFY(f.messages.shown.isEmpty());

    // A file that does not exist becomes current; the next plain save creates it.
    const QString missing = f.home.path() + QStringLiteral("/neu.ksvn");
    f.log.clear();
    QVERIFY(open(f, missing));
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + missing});
    // The path becomes current although nothing could be read, as at start-up with a missing file.
    // That is why the save below needs no dialog.
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(missing));
    f.state->noteTextController.setText(QStringLiteral("in neu"));
    QVERIFY(save(f));
    QVERIFY(f.dialogs.saveCalls.isEmpty());
    QVERIFY(QFile::exists(missing));

    // A readable file replaces the working document.
    StateFixture g;
    QVERIFY(startUp(g));
    g.state->noteTextController.setText(QStringLiteral("von g"));
    QVERIFY(save(g));
    f.log.clear();
    QVERIFY(open(f, defaultFile(g)));
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(defaultFile(g)));
    QCOMPARE(f.state->notesContent(), g.state->notesContent());
    QCOMPARE(f.state->fileContent(), g.state->notesContent());
    // One entry and not two: the note "in neu" that `f` had before is replaced by the note of `g`,
    // not merged with it.
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    QVERIFY(f.log.contains(QStringLiteral("Datei erfolgreich geladen: ") + defaultFile(g)));
}

void TestNotesFiles::renamedFileIsNotOverwritten()
{
    StateFixture f;
    QVERIFY(startUp(f));
    f.state->noteTextController.setText(QStringLiteral("vor dem Umbenennen"));
    QVERIFY(save(f));
    const QString renamed = f.documents.path + QStringLiteral("/umbenannt.ksvn");
    // The bytes are copied as they are, still encrypted under a key made from the old name.
    // Opening them under the new name derives another key, and decryption fails.
    QVERIFY(QFile::copy(defaultFile(f), renamed));
    const QByteArray bytes = readAll(renamed);

    f.log.clear();
    f.messages.shown.clear();
    const QString shown = f.state->notesContent();
    QVERIFY(open(f, renamed));
    const QStringList lines = f.log.lines();
    // Two lines, one from the load itself and one with the reason from opening the file.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Fehler beim Laden der Datei: ")), qPrintable(lines[1]));
    QVERIFY(lines[1].size() > QStringLiteral("Fehler beim Laden der Datei: ").size());
    // An empty fileContent() goes with the failed load, unlike the single space of a blank
    // document.
    QCOMPARE(f.state->fileContent(), QString());
    // The list shown before stays, and so does the working document it lists.
    QCOMPARE(f.state->notesContent(), shown);
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    // The unreadable file is nevertheless the current one. A plain save would write over it, so
    // the steps below check that it asks first.
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(renamed));
    // The user is told why, in German, for 4 seconds, and the notes tab
    // shows it instead of the cards of the file before: the name is part
    // of the key, and how to rename a file safely.
    const QString why = f.notes().fileLoadError();
    QVERIFY2(why.startsWith(QStringLiteral("Datei konnte nicht gelesen werden: Falscher Schlüssel oder beschädigte "
                                           "Datei. Der Name der Datei ist Teil ihres Schlüssels")),
             qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("kestrova-cli rename")), qPrintable(why));
    QVERIFY2(!why.contains(QStringLiteral("wrong key")), qPrintable(why));
    QCOMPARE(f.messages.shown, (QList<FakeMessageBar::Message>{{why, 4}}));
    QCOMPARE(f.notes().fileLoadError(), why);
    {
        // A tab made after the failure has to show it too. It is not shown on screen, therefore
        // isVisibleTo is used, which tells whether the label would be visible if the tab were.
        NotesTab tab(f.state->notes(), f.state->publisher());
        QVERIFY(tab.emptyLabel()->isVisibleTo(&tab));
        QCOMPARE(tab.emptyLabel()->text(), why);
    }

    // The next plain save asks first, saying why; cancelling leaves the file as it was.
    f.state->noteTextController.setText(QStringLiteral("danach"));
    QVERIFY(save(f));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QCOMPARE(f.dialogs.saveCalls[0].title, QStringLiteral("Datei nicht lesbar – neu speichern unter"));
    QCOMPARE(f.messages.shown.last().text, QStringLiteral("nicht gespeichert / Speichern abgebrochen."));
    // Cancelling protects the unreadable file: its bytes are compared with those read before the
    // open.
    QCOMPARE(readAll(renamed), bytes);
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(renamed));

    // Another file made current by the open dialog is saved without asking.
    const QString fresh = f.home.path() + QStringLiteral("/frisch.ksvn");
    QVERIFY(open(f, fresh));
    QVERIFY(save(f));
    // Still one call. Opening another file has ended the asking, since the path now belongs to a
    // file the user has picked and not to the unreadable one.
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QCOMPARE(f.messages.shown.last().text, QStringLiteral("Text erfolgreich gespeichert in: ") + fresh);
    QCOMPARE(readAll(renamed), bytes);
    QCOMPARE(f.notes().fileLoadError(), QString());

    // Picking the unreadable file in the dialog asks first; the default keeps it.
    QVERIFY(open(f, renamed));
    QCOMPARE(readAll(renamed), bytes);
    f.dialogs.saveAnswer = renamed;
    QVERIFY(save(f));
    QCOMPARE(f.dialogs.saveCalls.size(), 2);
    // The file dialog alone is not enough: a second question names the unreadable file, and with
    // its answer left at the default nothing is written.
    QCOMPARE(f.unsavedChanges.replaceAsked, QStringList{renamed});
    QCOMPARE(readAll(renamed), bytes);
    // Confirmed, it is replaced, a copy of it kept beside it.
    f.unsavedChanges.replaceAnswer = true;
    QVERIFY(save(f));
    QCOMPARE(f.dialogs.saveCalls.size(), 3);
    // The date in the name is that of the fixture's clock, 14 March 2024. The copy holds the
    // unreadable bytes, so they can still be recovered under the old name.
    QCOMPARE(readAll(renamed + QStringLiteral(".bak-2024-03-14")), bytes);
    QVERIFY(f.messages.shown.last().text.endsWith(QStringLiteral(" Die alte Datei ist aufbewahrt als ") + renamed
                                                  + QStringLiteral(".bak-2024-03-14.")));
    // Written anew, the file has a key made from its present name, so it can be decrypted now.
    QCOMPARE(documentIn(f, renamed), f.state->notesContent());
    f.dialogs.saveAnswer = std::nullopt;
    // A dialog would be answered with cancel and counted. The count of 3 stays, so after a
    // successful write the path is saved to without asking again.
    QVERIFY(save(f));
    QCOMPARE(f.dialogs.saveCalls.size(), 3);
}

void TestNotesFiles::refreshBringsBackRemovedEntries()
{
    StateFixture f;
    QVERIFY(startUp(f));

    // No file on disk yet: only a rebuild.
    {
        QSignalSpy loads(&f.notes(), &NotesSession::loadFinished);
        f.log.clear();
        f.notes().updateFileContentDisplay();
        // Checked without waiting: with no file to read, the result is reported before the call
        // returns.
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.first(), (QList<QVariant>{defaultFile(f), QVariant::fromValue(LoadStatus::missing)}));
        QVERIFY(f.log.lines().isEmpty());
        QCOMPARE(f.state->fileContent(), QStringLiteral(" "));
    }

    // Nothing here moves the clock. The two ids differ in their last part, the address length: 18
    // for this page and 19 for the one with "bb".
    f.web().pageStarted(QStringLiteral("https://a.example/"));
    f.state->noteTextController.setText(QStringLiteral("eins"));
    QVERIFY(save(f));
    f.web().pageStarted(QStringLiteral("https://bb.example/"));
    f.state->noteTextController.setText(QStringLiteral("zwei"));
    QVERIFY(save(f));
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    const QString saved = f.state->notesContent();

    // Takes out the newest note, "zwei", from the working document; the file on disk still has
    // both.
    f.notes().removeDiv(f.state->noteElements().front().id);
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    QVERIFY(!f.state->notesContent().contains(QStringLiteral("zwei")));

    // A spy of its own for this step, so its first signal is the one of the reload and not the
    // "missing" report from above.
    QSignalSpy loads(&f.notes(), &NotesSession::loadFinished);
    f.notes().updateFileContentDisplay();
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, kWait);
    QCOMPARE(loads.first(), (QList<QVariant>{defaultFile(f), QVariant::fromValue(LoadStatus::loaded)}));
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    // The removal is undone by reading the file: the working document equals the saved one again,
    // character for character.
    QCOMPARE(f.state->notesContent(), saved);
    QCOMPARE(f.state->fileContent(), saved);
}

// Ctrl+O and Ctrl+R with unsaved changes ask first; each answer does what
// it says, and a save that fails stops the open.
void TestNotesFiles::unsavedChangesAreAskedAbout()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    // Saved in this order, "zwei" ends up in front, so removeEntryAt(0) below takes out "zwei".
    for (const char* note : {"eins", "zwei"}) {
        f.state->noteTextController.setText(QString::fromLatin1(note));
        QVERIFY(save(f));
    }
    QVERIFY(!f.notes().hasUnsavedChanges());
    // Set up after the saves, whose own changes of the unsaved state would otherwise be counted.
    QSignalSpy unsaved(&f.notes(), &NotesSession::unsavedChangesChanged);
    QSignalSpy loads(&f.notes(), &NotesSession::loadFinished);
    f.notes().removeEntryAt(0);
    QVERIFY(f.notes().hasUnsavedChanges());
    QCOMPARE(unsaved.count(), 1);
    QCOMPARE(unsaved.last().first().toBool(), true);

    // Abbrechen: nothing happens.
    f.unsavedChanges.answer = UnsavedChangesPrompt::Answer::cancel;
    f.notes().reloadFile();
    f.notes().openFile();
    // Nothing is expected to happen, so there is no signal to wait for. The pause gives a load or
    // a dialog started by mistake the time to show up.
    QTest::qWait(50);
    QCOMPARE(f.unsavedChanges.asked, (QStringList{path, path}));
    QCOMPARE(loads.count(), 0);
    QVERIFY(f.dialogs.openCalls.isEmpty());
    QCOMPARE(f.state->noteElements().size(), size_t(1));

    // Verwerfen: the reload brings the entry back.
    f.unsavedChanges.answer = UnsavedChangesPrompt::Answer::discard;
    f.notes().reloadFile();
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, kWait);
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    QVERIFY(!f.notes().hasUnsavedChanges());
    QCOMPARE(unsaved.last().first().toBool(), false);

    // Speichern: the removal is written, then the open dialog comes.
    f.notes().removeEntryAt(0);
    f.unsavedChanges.answer = UnsavedChangesPrompt::Answer::save;
    f.notes().openFile();
    // The dialog comes after the write has finished, not during the call, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.openCalls.size(), 1, kWait);
    // Four questions so far: two that were cancelled, one discarded, one saved.
    QCOMPARE(f.unsavedChanges.asked.size(), 4);
    QVERIFY(!documentIn(f, path).contains(QStringLiteral("zwei")));
    QVERIFY(documentIn(f, path).contains(QStringLiteral("eins")));
    QVERIFY(!f.notes().hasUnsavedChanges());

    // Without unsaved changes nothing is asked.
    f.notes().reloadFile();
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 3, kWait);
    QCOMPARE(f.unsavedChanges.asked.size(), 4);

    // A save that fails keeps the file from being opened, and says why in German.
    f.notes().removeEntryAt(0);
    QVERIFY(QFile::remove(path));
    // A folder in the place of the file makes the write fail. The answer is still to save, so the
    // open has to stop at this error.
    QVERIFY(QDir().mkdir(path));
    f.messages.shown.clear();
    f.notes().openFile();
    QTRY_VERIFY_WITH_TIMEOUT(!f.messages.shown.isEmpty(), kWait);
    QCOMPARE(f.messages.shown.last().text,
             QStringLiteral("Fehler beim Speichern der Datei: Der Pfad ist ein Ordner, keine Datei."));
    // The count is still the one from the successful save, so no dialog followed the failed one.
    QCOMPARE(f.dialogs.openCalls.size(), 1);
    // The removal was not written, so the state goes on reporting it as unsaved.
    QVERIFY(f.notes().hasUnsavedChanges());
}

void TestNotesFiles::titleRequestFails()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString other = f.home.path() + QStringLiteral("/gewaehlt.ksvn");
    f.state->noteTextController.setText(QStringLiteral("ohne Titel"));
    // The title is asked for after the path was picked and before the entry is built. When that
    // throws, the path has already changed, but neither a file nor an entry has come into being.
    f.web().throwOnTitle = true;
    f.dialogs.saveAnswer = other;
    QVERIFY(save(f, true));
    // The text after the prefix is the message of the exception, so the user sees the cause.
    QCOMPARE(f.messages.shown,
             (QList<FakeMessageBar::Message>{
                 {QStringLiteral("Fehler beim Speichern der Datei: page title unavailable"), 4}}));
    QVERIFY(!QFile::exists(other));
    QCOMPARE(f.state->notesContent(), QStringLiteral(" "));
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(other));   // the picked path stays
}

// Both rows give paths that no write can succeed on, whatever the rights of the user running the
// test: one is taken by a folder, the other lies below something that is no folder.
void TestNotesFiles::failingWrite_data()
{
    QTest::addColumn<QString>("target");   // relative to the temporary folder
    QTest::addColumn<QString>("setUp");    // "dir": target is a folder; "file": its parent is a file
    QTest::newRow("target is a folder") << QStringLiteral("ordner.ksvn") << QStringLiteral("dir");
    QTest::newRow("parent is a file") << QStringLiteral("datei/notes.ksvn") << QStringLiteral("file");
}

void TestNotesFiles::failingWrite()
{
    QFETCH(QString, target);
    QFETCH(QString, setUp);
    StateFixture f;
    QVERIFY(startUp(f));
    f.state->noteTextController.setText(QStringLiteral("sicher"));
    // A good save first, so that the failing one has a file it could damage; its bytes are
    // compared afterwards.
    QVERIFY(save(f));
    const QString path = defaultFile(f);
    const QByteArray before = readAll(path);

    const QString bad = f.home.path() + QLatin1Char('/') + target;
    // For "dir" the target itself becomes a folder; for "file" the part before the last slash,
    // "datei", becomes a plain file.
    if (setUp == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(bad));
    else
        writeAll(QFileInfo(bad).path(), "keine Mappe");

    f.messages.shown.clear();
    f.log.clear();
    f.state->noteTextController.setText(QStringLiteral("geht verloren"));
    f.dialogs.saveAnswer = bad;
    // True also for the failed write, as the helper reports just the end of the save.
    QVERIFY(save(f, true));
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.shown[0].text.startsWith(QStringLiteral("Fehler beim Speichern der Datei: ")),
             qPrintable(f.messages.shown[0].text));
    // The message has to go on after the prefix: a reason is wanted, but its wording may differ
    // between systems.
    QVERIFY(f.messages.shown[0].text.size() > QStringLiteral("Fehler beim Speichern der Datei: ").size());
    QCOMPARE(f.messages.shown[0].seconds, 4);
    QVERIFY(f.log.contains(QStringLiteral("Fehler beim Speichern der Notizen")));
    QVERIFY(!f.log.contains(QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!")));
    QCOMPARE(readAll(path), before);
    // The chosen path stays current, as after any save.
    QCOMPARE(f.state->currentFilePath(), std::optional<QString>(bad));
    if (setUp == QLatin1String("dir"))
        QVERIFY(QFileInfo(bad).isDir());

    // The new entry stays in the working document, unsaved, and the next
    // save carries it.
    QVERIFY(f.state->notesContent().contains(QStringLiteral("geht verloren")));
    // Here the two texts part: the entry is in the working document but not in the one last
    // written.
    QVERIFY(!f.state->fileContent().contains(QStringLiteral("geht verloren")));
    const QString good = f.home.path() + QStringLiteral("/gut.ksvn");
    f.dialogs.saveAnswer = good;
    // The field still holds the same remark for the same page, which adds no second entry. The
    // document is written all the same and takes the earlier entry with it.
    QVERIFY(save(f, true));
    QVERIFY(documentIn(f, good).contains(QStringLiteral("geht verloren")));
    QCOMPARE(f.state->fileContent(), f.state->notesContent());
}

void TestNotesFiles::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("salt");     // the salt whose key the load should derive; empty: none

    // Well-formed parts with arbitrary bytes: 16 for the salt, 16 for the IV, 32 for the data. The
    // rows spoil or leave out one part at a time, so a failure points to that part.
    const QByteArray salt(16, '\x5a');
    const QByteArray s = b64(salt);
    const QByteArray iv = b64(QByteArray(16, '\x11'));
    const QByteArray data = b64(QByteArray(32, '\x22'));
    // Puts the braces around members given as raw text; nothing is escaped or checked, as the rows
    // need wrong JSON members too.
    auto object = [](const QByteArray& members) { return "{" + members + "}"; };

    QTest::newRow("not JSON") << QByteArray("Gute Quelle") << QByteArray();
    // The bytes FF and FE cannot occur in UTF-8, so this is refused although JSON text follows
    // them.
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe{\"data\":1}") << QByteArray();
    // The right three values in an array. Without an object there are no names to find them by, so
    // not even the salt is used.
    QTest::newRow("array") << QByteArray("[\"" + data + "\",\"" + iv + "\",\"" + s + "\"]") << QByteArray();
    QTest::newRow("string") << QByteArray("\"" + data + "\"") << QByteArray();
    QTest::newRow("no salt") << object("\"data\":\"" + data + "\",\"iv\":\"" + iv + "\"") << QByteArray();
    QTest::newRow("salt a number") << object("\"data\":\"" + data + "\",\"iv\":\"" + iv + "\",\"salt\":16")
                                   << QByteArray();
    QTest::newRow("salt not Base64") << object("\"data\":\"" + data + "\",\"iv\":\"" + iv + "\",\"salt\":\"*!*\"")
                                     << QByteArray();
    // From here on the salt is usable and stands in the second column: the load derives the key
    // before it finds the fault in the other members.
    QTest::newRow("no data") << object("\"iv\":\"" + iv + "\",\"salt\":\"" + s + "\"") << salt;
    QTest::newRow("data null") << object("\"data\":null,\"iv\":\"" + iv + "\",\"salt\":\"" + s + "\"") << salt;
    QTest::newRow("no iv") << object("\"data\":\"" + data + "\",\"salt\":\"" + s + "\"") << salt;
    // "abc" has three characters, which do not make up a full Base64 group of four.
    QTest::newRow("data not Base64") << object("\"data\":\"abc\",\"iv\":\"" + iv + "\",\"salt\":\"" + s + "\"")
                                     << salt;
    QTest::newRow("short iv") << object("\"data\":\"" + data + "\",\"iv\":\"" + b64(QByteArray(8, 'i'))
                                        + "\",\"salt\":\"" + s + "\"")
                              << salt;
    QTest::newRow("empty data") << object("\"data\":\"\",\"iv\":\"" + iv + "\",\"salt\":\"" + s + "\"") << salt;
    // 20 is not a multiple of 16, unlike the 32 bytes of the well-formed data.
    QTest::newRow("data of 20 bytes") << object("\"data\":\"" + b64(QByteArray(20, 'd')) + "\",\"iv\":\"" + iv
                                                + "\",\"salt\":\"" + s + "\"")
                                      << salt;
}

void TestNotesFiles::malformedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, salt);
    StateFixture f;
    const QString document = QStringLiteral("<div id=\"alt\">alter Eintrag</div>");
    f.state->notesStore()->adoptDocument(document);
    // The state needs a known key beforehand. Otherwise a load that leaves the key alone could not
    // be told from one that sets a new one.
    const QByteArray oldKey = keyOfAnEarlierSave(f);
    QCOMPARE(oldKey.size(), 32);

    const QString path = f.home.path() + QStringLiteral("/kaputt.ksvn");
    writeAll(path, file);
    LoadOutcome out;
    QVERIFY(loadNotes(f, path, out));
    QVERIFY(out.status == LoadStatus::failed);
    QVERIFY(!out.error.isEmpty());
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen")});
    QCOMPARE(f.state->fileContent(), QString());
    // A failed load empties the file's text but keeps the working document and its entry, so no
    // notes disappear from the list.
    QCOMPARE(f.state->notesContent(), document);
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    // Without a usable salt the old key stays. With one, the key of the broken file is already in
    // place when the load fails, made from that file's name and salt.
    const QByteArray expectedKey =
        salt.isEmpty() ? oldKey : CryptoService().deriveKey(keyText(f.settings, QStringLiteral("kaputt.ksvn")), salt);
    QCOMPARE(f.state->encryptionKey(), std::optional<QByteArray>(expectedKey));
    // Reading must not repair or rewrite a file it cannot understand.
    QCOMPARE(readAll(path), file);
}

void TestNotesFiles::loadNotesWithoutWork()
{
    StateFixture f;
    const QString path = f.home.path() + QStringLiteral("/fehlt.ksvn");
    const QByteArray key = keyOfAnEarlierSave(f);
    QCOMPARE(key.size(), 32);

    // A path without a file name (an empty password): nothing at all.
    LoadOutcome out;
    // The path ends in a slash, so its file name is empty and there is nothing to make a key from.
    // The load gives up before it looks at the disk, with a status of its own.
    QVERIFY(loadNotes(f, f.home.path() + QLatin1Char('/'), out));
    QVERIFY(out.status == LoadStatus::skipped);
    // Still the single space: "skipped" and "missing" leave the text alone, whereas "failed" would
    // have emptied it.
    QCOMPARE(f.state->fileContent(), QStringLiteral(" "));
    QCOMPARE(f.state->notesContent(), QStringLiteral(" "));
    QCOMPARE(f.state->encryptionKey(), std::optional<QByteArray>(key));
    QVERIFY(f.log.lines().isEmpty());

    // A missing file: nothing read, silently; the documents stay.
    QVERIFY(loadNotes(f, path, out));
    QVERIFY(out.status == LoadStatus::missing);
    QCOMPARE(f.state->fileContent(), QStringLiteral(" "));
    QCOMPARE(f.state->notesContent(), QStringLiteral(" "));
    // No key is derived for a missing file, because the salt would have to come from it.
    QCOMPARE(f.state->encryptionKey(), std::optional<QByteArray>(key));
    QVERIFY(f.log.lines().isEmpty());
}

void TestNotesFiles::loadNotesAcceptsLooseLayout()
{
    // A file in another layout than the writer's, and two files whose content
    // decrypts only under the right key: one under another key, one whose
    // plain text is not UTF-8.
    StateFixture f;
    const QString name = QStringLiteral("lose.ksvn");
    const QString path = f.home.path() + QLatin1Char('/') + name;
    const QByteArray salt(16, '\x33');
    // The same steps the load takes: the key text from the settings and the file's name, then the
    // salt found in the file.
    const QByteArray key = CryptoService().deriveKey(keyText(f.settings, name), salt);
    const QString document = QStringLiteral("<div id=\"1\">Äpfel &amp; Öl</div>");

    const EncryptedData good = CryptoService().encrypt(document.toUtf8(), key);
    // Other order of members, spaces, tabs and line breaks between them, and an unknown member
    // with nested values. The reader has to go by names and ignore what it does not know.
    writeAll(path, "{\n  \"salt\" : \"" + b64(salt) + "\",\n\t\"extra\": [1, {\"a\": null}],\n  \"iv\":\""
                       + b64(good.iv) + "\" , \"data\" :\"" + b64(good.ciphertext) + "\"\n}\n");
    LoadOutcome out;
    QVERIFY(loadNotes(f, path, out));
    QVERIFY(out.status == LoadStatus::loaded);
    QCOMPARE(f.state->fileContent(), document);
    QCOMPARE(f.state->notesContent(), document);
    QCOMPARE(f.state->noteElements().size(), size_t(1));
    QCOMPARE(f.state->encryptionKey(), std::optional<QByteArray>(key));
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!")});

    struct Case {
        const char* what;
        EncryptedData encrypted;
    };
    const QByteArray longText = QString(QStringLiteral("Eintrag mit etwas Länge ")).repeated(8).toUtf8();
    // In the first case the file's salt leads to a key other than the one used for encrypting. In
    // the second the key is right, but C3 begins a two-byte character and 28 cannot continue it,
    // so the decrypted bytes are no UTF-8.
    const Case cases[] = {
        {"another key", CryptoService().encrypt(longText, QByteArray(32, '\x44'))},
        {"not UTF-8 inside", CryptoService().encrypt(QByteArray("ok \xc3\x28 nicht"), key)},
    };
    for (const Case& c : cases) {
        f.log.clear();
        // Written in the program's own layout, so the failure comes from the content and not from
        // the JSON.
        writeAll(path, formatNotesFile(c.encrypted, salt));
        QVERIFY(loadNotes(f, path, out));
        QVERIFY2(out.status == LoadStatus::failed, c.what);
        QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen")});
        QCOMPARE(f.state->fileContent(), QString());
        // The document from the good load above is still there after either failure.
        QCOMPARE(f.state->notesContent(), document);
        QCOMPARE(f.state->noteElements().size(), size_t(1));
        // Name and salt are the same in all the files of this test, so the derived key does not
        // change either.
        QCOMPARE(f.state->encryptionKey(), std::optional<QByteArray>(key));
    }
}

void TestNotesFiles::savesInQuickSuccession()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    // A document of some size, so that the first write takes a moment.
    f.state->notesStore()->adoptDocument(QStringLiteral("<div id=\"x\">%1</div>").arg(QString(200000, QLatin1Char('x'))));

    QSignalSpy saved(&f.notes(), &NotesSession::notesSaved);
    f.web().pageStarted(f.settings.welcomeUrl());
    f.state->noteTextController.setText(QStringLiteral("erste"));
    f.notes().saveTextToFile();
    QCOMPARE(saved.count(), 0);   // its write is still under way
    // Changed while the first save is under way. The first note must have taken its text already,
    // or "erste" would be lost.
    f.state->noteTextController.setText(QStringLiteral("zweite"));
    f.notes().saveTextToFile();
    // Both saves have to report: the second may neither be dropped nor take the place of the
    // first.
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, kWait);

    QCOMPARE(f.messages.texts(), (QStringList{QStringLiteral("Text erfolgreich gespeichert in: ") + path,
                                              QStringLiteral("Text erfolgreich gespeichert in: ") + path}));
    // The later note stands in front, so the notes went in in the order of the calls.
    QVERIFY(f.state->notesContent().indexOf(QStringLiteral("zweite")) < f.state->notesContent().indexOf(QStringLiteral("erste")));
    // The last write contains both notes. Had the older write finished last, the file would lack
    // "zweite".
    QCOMPARE(documentIn(f, path), f.state->notesContent());
}

void TestNotesFiles::homeMenuDispatch()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    f.state->noteTextController.setText(QStringLiteral("Menü"));
    QVERIFY(save(f));
    f.messages.shown.clear();
    f.log.clear();
    // Made after the save and the clearing, so that it counts nothing but what the menu values
    // below set off. A single signal from one of the five objects would fail the test.
    AllSignals signalsOfState({f.state.get(), &f.notes(), &f.browser(), f.state->publisher(), f.state->notesStore()});

    // Values that are not exactly one of the four do nothing.
    for (const QString& value : {QStringLiteral("Save"), QString(), QStringLiteral("save "),
                                 QStringLiteral("OPEN_FILE"), QStringLiteral("update")})
        f.state->onHomeMenuSelected(value);
    // Also gives work that was merely queued the time to show itself before the counts are taken.
    QTest::qWait(100);
    QVERIFY(f.dialogs.saveCalls.isEmpty());
    QVERIFY(f.dialogs.openCalls.isEmpty());
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(f.log.lines().isEmpty());
    QCOMPARE(signalsOfState.count(), 0);

    f.state->onHomeMenuSelected(QStringLiteral("open_file"));
    QCOMPARE(f.dialogs.openCalls.size(), 1);
    QCOMPARE(f.log.lines(), QStringList{QStringLiteral("Keine Datei ausgewählt oder Vorgang abgebrochen.")});

    f.state->onHomeMenuSelected(QStringLiteral("save_as"));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    // The dialog is answered with cancel, so "save_as" can be told from "save" by its call and
    // message without a file being written.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("nicht gespeichert / Speichern abgebrochen.")});

    f.messages.shown.clear();
    QSignalSpy saved(&f.notes(), &NotesSession::notesSaved);
    f.state->onHomeMenuSelected(QStringLiteral("save"));
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWait);
    // The field still holds "Menü" for the same page, so the plain save reports a repeated note,
    // and no dialog is added to the count.
    QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Diese Notiz gibt es schon.")});
    QCOMPARE(f.dialogs.saveCalls.size(), 1);

    f.notes().removeDiv(f.state->noteElements().front().id);
    QVERIFY(f.state->noteElements().empty());
    QSignalSpy loads(&f.notes(), &NotesSession::loadFinished);
    // Removing the entry has left unsaved changes, so the reload asks. Discarding lets it go on,
    // and the entry comes back from the file.
    f.unsavedChanges.answer = UnsavedChangesPrompt::Answer::discard;
    f.state->onHomeMenuSelected(QStringLiteral("update_display"));
    QTRY_COMPARE_WITH_TIMEOUT(loads.count(), 1, kWait);
    QCOMPARE(f.unsavedChanges.asked, QStringList{path});
    QCOMPARE(f.state->noteElements().size(), size_t(1));
}

// After every save the listed entries are those of the saved document, also
// when entries were removed or a file was loaded in between.
void TestNotesFiles::entriesFollowTheSavedDocument()
{
    StateFixture f;
    QVERIFY(startUp(f));
    // Reduces a list to the HTML of its entries, so two lists can be compared and a difference is
    // readable in the output.
    auto outer = [](const NoteEntryList& list) {
        QStringList html;
        for (const NoteEntry& e : list)
            html << e.html().toString();
        return html;
    };
    auto check = [&]() {
        QCOMPARE(f.state->fileContent(), f.state->notesContent());
        // Splits the saved text afresh and compares it with the list the state keeps, which shows
        // a list that has drifted away from its document.
        QCOMPARE(outer(f.state->noteElements()), outer(splitNotesDocument(f.state->fileContent())));
    };
    const QStringList notes{"eins", "zwei\ndrei", "vier", "fünf"};
    for (const QString& n : notes) {
        f.state->noteTextController.setText(n);
        // One second per note gives the entries ids of their own, as they are all made on the same
        // page.
        f.clock.time = f.clock.time.addSecs(1);
        QVERIFY(save(f));
        check();
    }
    QCOMPARE(f.state->noteElements().size(), size_t(4));
    // Remove one, then save a new note: the removed one stays gone.
    f.notes().removeDiv(f.state->noteElements().at(1).id);
    // The list runs from the newest note to the oldest: fünf, vier, zwei, eins. The entry at 1
    // that was just removed is therefore "vier".
    f.state->noteTextController.setText(QStringLiteral("sechs"));
    QVERIFY(save(f));
    check();
    // Four less the removed one plus "sechs".
    QCOMPARE(f.state->noteElements().size(), size_t(4));
    // A repeated note adds nothing and keeps the list as it is.
    QVERIFY(save(f));
    check();
    // Reopen the file, then save again.
    QVERIFY(open(f, defaultFile(f)));
    f.state->noteTextController.setText(QStringLiteral("sieben"));
    QVERIFY(save(f));
    check();
    // The reopened file gave four entries, and "sieben" is the fifth.
    QCOMPARE(f.state->noteElements().size(), size_t(5));
}

// Another program writes the notes file: the list takes in its entries, with
// a message; the state's own saves show none.
void TestNotesFiles::outsideChangeIsTakenOver()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    f.state->noteTextController.setText(QStringLiteral("eigene"));
    QVERIFY(save(f));
    f.state->noteTextController.setText(QStringLiteral("noch eine"));
    QVERIFY(save(f));
    // A late notice about the state's own writes would come within this second. It has to pass
    // before the check that they showed no message.
    QTest::qWait(1000);
    const QString message = QStringLiteral("Notizen aus der Datei übernommen: 1");
    QVERIFY(!f.messages.texts().join(u'\n').contains(QStringLiteral("übernommen")));
    QSignalSpy takenOver(&f.notes(), &NotesSession::notesTakenOver);

    // Dated a minute after the clock, with an address of its own, so its id cannot be one the list
    // already has.
    const QString outside = buildNoteEntry(f.clock.time.addSecs(60), QStringLiteral("https://cli.example/"),
                                           std::nullopt, QStringLiteral("von außen"));
    const SaveResult written =
        saveNotesFile(path, keyText(f.settings, kDefaultName), outside + documentIn(f, path));
    // Checked before the wait, as a failed outside write would otherwise show up as a timeout of
    // the state.
    QVERIFY(written.ok);
    QTRY_COMPARE_WITH_TIMEOUT(takenOver.count(), 1, kWait);
    QCOMPARE(takenOver.first().first().toInt(), 1);
    QVERIFY(f.messages.shown.contains(FakeMessageBar::Message{message, 3}));
    QVERIFY(f.log.contains(message));
    // The two notes saved here and the one from outside, which stands in front because the writer
    // put it before the rest.
    QCOMPARE(f.state->noteElements().size(), size_t(3));
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("von außen"));
    QCOMPARE(f.state->notesContent(), documentIn(f, path));

    // Another writer adds again and the state saves at once, whether or not
    // the change was taken in yet: the file keeps every note.
    const QString again = buildNoteEntry(f.clock.time.addSecs(120), QStringLiteral("https://cli.example/2"),
                                         std::nullopt, QStringLiteral("noch von außen"));
    QVERIFY(saveNotesFile(path, keyText(f.settings, kDefaultName), again + documentIn(f, path)).ok);
    // Typed right after the outside write, without waiting for the state to notice it. The save
    // has to bring in the file's new entry before writing, or it would overwrite it.
    f.state->noteTextController.setText(QStringLiteral("und hier"));
    QVERIFY(save(f));
    const QString onDisk = documentIn(f, path);
    // Compared with the opening tag and the "<" after it, so that the whole remark has to match. A
    // plain search for "von außen" would also be satisfied by "noch von außen".
    for (const QString& note : {QStringLiteral("eigene"), QStringLiteral("noch eine"), QStringLiteral("von außen"),
                                QStringLiteral("noch von außen"), QStringLiteral("und hier")})
        QVERIFY2(onDisk.contains(QStringLiteral("<div id=\"comment\">") + note + u'<'), qPrintable(note));
    // The file already has every note at this point; the working document may follow a little
    // later, so it is polled.
    QTRY_COMPARE_WITH_TIMEOUT(f.state->notesContent(), onDisk, kWait);
}

// The state goes while its notes are being written: the store stays until
// its write has reported, the file is complete, and nothing reports to the
// state that is gone.
void TestNotesFiles::stateGoesDuringASave()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    // 200000 characters, so that the write is still running when the state is destroyed.
    f.state->notesStore()->adoptDocument(QStringLiteral("<div id=\"x\">%1</div>").arg(QString(200000, u'x')));
    f.web().pageStarted(f.settings.welcomeUrl());
    f.state->noteTextController.setText(QStringLiteral("zuletzt"));
    // Watches the store without owning it and turns null when it is deleted.
    QPointer<NotesStore> store = f.state->notesStore();
    f.notes().saveTextToFile();
    // The test depends on this: with the write already over, the rest would not show what happens
    // to a store that is busy.
    QVERIFY(store->busy());
    f.state.reset();
    // Still there right after the state has gone, so the state's end does not delete a store in
    // the middle of a write.
    QVERIFY(store);
    // Once the write has reported, the store goes by itself; one that stayed would be a leak and
    // run into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!store, kWait);
    QVERIFY(documentIn(f, path).contains(QStringLiteral("<div id=\"comment\">zuletzt</div>")));
    // The message bar belongs to the fixture and outlives the state, so a success message sent
    // after the state's end would be seen here.
    QVERIFY(f.messages.shown.isEmpty());
}

QTEST_MAIN(TestNotesFiles)
#include "tst_notes_files.moc"
