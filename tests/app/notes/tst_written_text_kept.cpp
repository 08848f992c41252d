// What the user wrote is kept and goes where it belongs: a notes file that
// could not be read is never replaced without a copy and a question whose
// default keeps it, text in the note field is not lost when the window
// closes or another file is opened, a note belongs to the page shown, and a
// quote after a save starts the next note. Home screen state with fake
// dialogs and real files.
#include "harness/state_fixture.h"

#include "core/notes/notes_document.h"
#include "core/notesfile/backup_copy.h"
#include "support/notes_file_fixture.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

constexpr int kWait = 20000;
const QString kPassphrase = QStringLiteral("Kranich über der Elbe");

QString defaultFile(const StateFixture& f)
{
    return f.documents.path + QStringLiteral("/kestrova.notelist.txt");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString keyTextOf(const StateFixture& f, const QString& path)
{
    return keyText(f.settings, QFileInfo(path).fileName());
}

bool save(StateFixture& f, const QString& note)
{
    f.state->noteTextController.setText(note);
    return f.saveNote(false, kWait);
}

// A file at the default path with one note, protected by kPassphrase.
QString passphraseFileWithOneNote(StateFixture& f)
{
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    const QString doc = buildNoteEntry(f.clock.time.addDays(-1), QStringLiteral("https://a.example/alt"),
                                       QStringLiteral("Alt"), QStringLiteral("frühere Notiz"));
    if (!saveNotesFile(path, keyTextOf(f, path), doc, kPassphrase).ok)
        return QString();
    return path;
}

QStringList commentsIn(const QString& document)
{
    QStringList out;
    for (const NoteEntry& e : splitNotesDocument(document))
        out << e.comment;
    return out;
}

} // namespace

class TestWrittenTextKept : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passphraseAskedAtTheSaveThenMerged();
    void unreadableFileIsProposedNeverAndReplacedOnlyWithACopy();
    void noteInTheFieldIsAskedAboutBeforeItIsDropped();
    void theNoteBelongsToThePageShown();
    void aQuoteAfterASaveStartsTheNextNote();
};

// Passphrase cancelled at the start, a note written and saved: the save asks
// for the passphrase (again after a wrong one), then merges into the file,
// which keeps its passphrase and its earlier note. The failed open left no
// unsaved changes behind.
void TestWrittenTextKept::passphraseAskedAtTheSaveThenMerged()
{
    StateFixture f;
    const QString path = passphraseFileWithOneNote(f);
    QVERIFY(!path.isEmpty());
    QVERIFY(f.startUp(kWait));   // the prompt answers nothing: cancelled
    QCOMPARE(f.passphrases.asked, QStringList{path});
    QVERIFY(f.notes().currentFileUnreadable());
    QVERIFY(!f.notes().hasUnsavedChanges());

    f.passphrases.passphraseAnswers = {QStringLiteral("falsch"), kPassphrase};
    QVERIFY(save(f, QStringLiteral("neue Notiz")));
    QCOMPARE(f.passphrases.asked.size(), 3);
    QVERIFY(f.dialogs.saveCalls.isEmpty());
    QVERIFY(f.messages.texts().contains(QStringLiteral("Passphrase falsch oder Datei verändert.")));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Text erfolgreich gespeichert in: ") + path);
    QVERIFY(!f.notes().currentFileUnreadable());
    QCOMPARE(f.notes().fileLoadError(), QString());

    QCOMPARE(loadNotesFile(path, keyTextOf(f, path)).status, LoadResult::PassphraseNeeded);
    const LoadResult r = loadNotesFile(path, keyTextOf(f, path), kPassphrase);
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(commentsIn(r.document), (QStringList{QStringLiteral("neue Notiz"), QStringLiteral("frühere Notiz")}));
}

// Without the passphrase the save dialog comes, proposing a free name beside
// the file. Picking the file anyway asks; the default answer keeps it as it
// was. Replacing it keeps a copy of its bytes beside it, named in the message.
void TestWrittenTextKept::unreadableFileIsProposedNeverAndReplacedOnlyWithACopy()
{
    StateFixture f;
    const QString path = passphraseFileWithOneNote(f);
    QVERIFY(!path.isEmpty());
    QVERIFY(f.startUp(kWait));
    const QByteArray before = readAll(path);

    // Cancelled at the save too: the dialog, never proposing the file.
    f.dialogs.saveAnswer = path;
    QVERIFY(save(f, QStringLiteral("neue Notiz")));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QCOMPARE(f.dialogs.saveCalls[0].title, QStringLiteral("Datei nicht lesbar – neu speichern unter"));
    QCOMPARE(f.dialogs.saveCalls[0].proposedName, f.documents.path + QStringLiteral("/kestrova.notelist-2.txt"));
    QCOMPARE(f.unsavedChanges.replaceAsked, QStringList{path});
    QCOMPARE(f.messages.texts().last(), QStringLiteral("nicht gespeichert / Speichern abgebrochen."));
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(f.documents.path).entryList(QDir::Files), QStringList{QStringLiteral("kestrova.notelist.txt")});

    // "Speichern unter" picking it, confirmed: a copy first, then the file is replaced.
    f.unsavedChanges.replaceAnswer = true;
    QVERIFY(f.saveNote(true, kWait));
    const QString copy = path + QStringLiteral(".bak-2024-03-14");
    QCOMPARE(readAll(copy), before);
    QCOMPARE(QFileInfo(copy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QVERIFY2(f.messages.texts().last().contains(copy), qPrintable(f.messages.texts().last()));
    const LoadResult r = loadNotesFile(path, keyTextOf(f, path));
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(commentsIn(r.document), QStringList{QStringLiteral("neue Notiz")});

    // A second copy on the same day gets a name of its own.
    QCOMPARE(backupCopyPath(path, f.clock.time.date()), path + QStringLiteral(".bak-2024-03-14-2"));
}

// Close, Ctrl+O and Ctrl+R with text in the note field that is in no saved
// note ask "Notiz speichern?": "Speichern" saves it as a note of the page
// shown and then goes on, "Verwerfen" goes on without it, "Abbrechen" stops.
// The note just saved, or one an entry of the page holds, is not asked about.
void TestWrittenTextKept::noteInTheFieldIsAskedAboutBeforeItIsDropped()
{
    StateFixture f;
    QVERIFY(f.startUp(kWait));
    f.web().pageStarted(QStringLiteral("https://a.example/seite"));
    int proceeded = 0;
    // Whether `proceed` ran within `ms`.
    auto settle = [&](int ms = kWait) {
        const int before = proceeded;
        f.notes().settleUnsavedChanges([&]() { ++proceeded; });
        return kestrova::test::waitUntil([&]() { return proceeded > before; }, ms);
    };

    f.state->noteTextController.setText(QStringLiteral("getippt"));
    QVERIFY(f.notes().hasUnsavedNote());
    f.unsavedChanges.noteAnswer = UnsavedChangesPrompt::Answer::cancel;
    QVERIFY(!settle(300));
    QVERIFY(f.state->noteElements().empty());

    f.unsavedChanges.noteAnswer = UnsavedChangesPrompt::Answer::discard;
    QVERIFY(settle());
    QVERIFY(f.state->noteElements().empty());

    f.unsavedChanges.noteAnswer = UnsavedChangesPrompt::Answer::save;
    QVERIFY(settle());
    QTRY_COMPARE_WITH_TIMEOUT(f.state->noteElements().size(), size_t(1), kWait);
    QCOMPARE(f.state->noteElements().front().address, QStringLiteral("https://a.example/seite"));
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("getippt"));
    QVERIFY(readAll(defaultFile(f)).size() > 0);
    QCOMPARE(f.unsavedChanges.notesAsked, 3);

    // Saved: the field holds the saved note, nothing to ask.
    QVERIFY(!f.notes().hasUnsavedNote());
    QVERIFY(settle());
    QCOMPARE(f.unsavedChanges.notesAsked, 3);
    // The same text on another page is not saved there yet.
    f.web().pageStarted(QStringLiteral("https://b.example/"));
    QVERIFY(!f.notes().hasUnsavedNote()); // the note saved last, still unchanged
    f.state->noteTextController.setText(QStringLiteral("getippt "));
    QVERIFY(f.notes().hasUnsavedNote());
    f.state->noteTextController.setText(QStringLiteral("  \n"));
    QVERIFY(!f.notes().hasUnsavedNote());
}

// The address of a note is the page the last page start reported, not what
// was typed into the address field; with no page shown nothing is added.
void TestWrittenTextKept::theNoteBelongsToThePageShown()
{
    {
        StateFixture f;
        QVERIFY(f.startUp(kWait));
        f.web().pageStarted(QStringLiteral("https://a.example/gelesen"));
        f.web().title = QStringLiteral("Gelesen");
        f.state->addressController.setText(QStringLiteral("rust ownership")); // typed, no Return
        QVERIFY(save(f, QStringLiteral("Bemerkung")));
        QCOMPARE(f.state->noteElements().size(), size_t(1));
        const NoteEntry& e = f.state->noteElements().front();
        QCOMPARE(e.address, QStringLiteral("https://a.example/gelesen"));
        QCOMPARE(e.title, QStringLiteral("\"Gelesen\""));
        QVERIFY(e.id.endsWith(QStringLiteral(".25")));
    }
    {
        StateFixture f{QString()}; // no site: the start page, no page shown
        QVERIFY(f.startUp(kWait));
        QVERIFY(f.browser().startPageShown());
        f.state->addressController.setText(QStringLiteral("https://getippt.example/"));
        QVERIFY(save(f, QStringLiteral("Bemerkung")));
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Keine Seite angezeigt: Die Notiz wurde nicht gespeichert.")});
        QVERIFY(f.state->noteElements().empty());
        QVERIFY(!QFile::exists(defaultFile(f)));
        QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Bemerkung"));
    }
}

// Ctrl+Shift+Q after a save: the quote replaces the note just saved, so the
// next save holds the quote alone. Once the field was changed, the quote goes
// below what it holds.
void TestWrittenTextKept::aQuoteAfterASaveStartsTheNextNote()
{
    StateFixture f;
    QVERIFY(f.startUp(kWait));
    f.web().pageStarted(QStringLiteral("https://a.example/"));
    QVERIFY(save(f, QStringLiteral("Meinung")));
    f.web().selection = QStringLiteral("ein  Satz\nvom Rand");
    QVERIFY(f.state->pageNotes()->takeQuote());
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("> ein Satz vom Rand\n"));
    f.state->noteTextController.setText(f.state->noteTextController.text() + QStringLiteral("dazu"));
    QVERIFY(save(f, f.state->noteTextController.text()));
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("> ein Satz vom Rand dazu"));

    f.state->noteTextController.setText(QStringLiteral("Meinung, geändert"));
    QVERIFY(f.state->pageNotes()->takeQuote());
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Meinung, geändert\n> ein Satz vom Rand\n"));
}

QTEST_MAIN(TestWrittenTextKept)
#include "tst_written_text_kept.moc"
