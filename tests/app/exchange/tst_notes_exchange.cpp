// "Exportieren …" and "Importieren …": the questions, the file written, the
// notes taken in, and what the message bar says.
#include "harness/state_fixture.h"

#include "app/exchange/export_dialog.h"
#include "app/exchange/notes_exchange.h"
#include "core/interchange/annotation_import.h"

#include <QFile>
#include <QRadioButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Drives the export and import of notes from the question to the message, with scripted answers in
// place of the dialogs. An export test sets the reply of the fake question and the path of the
// fake file dialog, calls exportNotes, then reads back the file and the last message. Import works
// the same way from a file the test writes itself. The two exchange tests each build their own
// fixture, so neither sees the other's notes; within a test the steps build on each other, and
// answers stay set until replaced. The last test checks the dialog alone, from its two counts.
class TestNotesExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportWritesTheChosenNotesInTheChosenForm();
    void importTakesAnnotationsOnceAndSaysSo();
    void theDialogOffersTheShownNotesOnlyWhenTheyDiffer();
};

namespace {
class FakeExportQuestion : public ExportQuestion {
public:
    // Empty stands for a cancelled question, which is also the state before a test sets anything.
    std::optional<ExportChoice> answer;
    QList<QPair<int, int>> asked; // (all, shown)
    // Replies before it returns, so the answer must be set before exportNotes is called, and the
    // test can check results right after that call.
    void ask(int allCount, int shownCount, std::function<void(std::optional<ExportChoice>)> reply) override
    {
        asked.append({allCount, shownCount});
        reply(answer);
    }
};

// A file that can't be opened reads as empty, so a missing export shows up in the checks on its
// contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One row of each kind: a1 is on a web page and is taken in, a2 has a urn: address and is skipped.
// The counts in the import messages rest on this.
const QByteArray kHypothesis = R"({"rows": [
  {"id": "a1", "created": "2024-03-14T08:05:07+00:00", "uri": "https://example.org/article",
   "text": "Guter Punkt", "tags": ["lesen"],
   "target": [{"source": "https://example.org/article",
               "selector": [{"type": "TextQuoteSelector", "exact": "ownership is", "prefix": "In Rust, ", "suffix": " a set"}]}],
   "document": {"title": ["Artikel"]}},
  {"id": "a2", "created": "2024-03-15T08:00:00+00:00", "uri": "urn:x-pdf:1", "text": "PDF"}
]})";
} // namespace

void TestNotesExchange::exportWritesTheChosenNotesInTheChosenForm()
{
    StateFixture f;
    NotesStore* store = f.notes().store();
    const QDateTime now(QDate(2027, 1, 2), QTime(10, 0, 0));
    QVERIFY(store->addEntry(now, QStringLiteral("https://a.example/"), QStringLiteral("A"), QStringLiteral("eins #reise")));
    // One second later than the first note, so the order is settled: this one is at index 0, the
    // older one at index 1. The line starting with "> " is what comes back as a quote.
    QVERIFY(store->addEntry(now.addSecs(1), QStringLiteral("https://b.example/"), QStringLiteral("B"),
                            QStringLiteral("> ein Zitat\nzwei")));
    FakeExportQuestion question;
    // Positions in the store's list, not a count; captured by reference below, so it must outlive
    // the exchange.
    std::vector<int> shown = {1};
    NotesExchange exchange({&f.notes(), &f.dialogs, &question, [&]() { return shown; }});
    QObject::connect(&exchange, &NotesExchange::message, &exchange, [&](const QString& text, int seconds) { f.messages.show(text, seconds); });

    // Cancelled at the question: no file dialog, nothing written.
    exchange.exportNotes();
    QCOMPARE(question.asked.size(), 1);
    // Two notes in the store, one of them shown.
    QCOMPARE(question.asked.first(), qMakePair(2, 1));
    QVERIFY(f.dialogs.saveCalls.isEmpty());

    const QString w3c = f.home.filePath(QStringLiteral("alle.jsonld"));
    question.answer = ExportChoice{false, ExportFormat::W3c};
    f.dialogs.saveAnswer = w3c;
    exchange.exportNotes();
    QCOMPARE(f.dialogs.saveCalls.last().extensions, QStringList{QStringLiteral("jsonld")});
    const AnnotationImport back = readAnnotations(readAll(w3c));
    QCOMPARE(int(back.notes.size()), 2);
    // The newer note comes first in the file too, and it is the one with the quote.
    QCOMPARE(back.notes[0].quotes.size(), std::size_t(1));
    // The notes in the clear: for the owner's eyes only.
    QCOMPARE(QFile::permissions(w3c) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(f.messages.shown.last().text, QStringLiteral("2 Notizen exportiert nach alle.jsonld"));

    const QString csv = f.home.filePath(QStringLiteral("gezeigt.csv"));
    question.answer = ExportChoice{true, ExportFormat::Csv};
    f.dialogs.saveAnswer = csv;
    exchange.exportNotes();
    const QByteArray text = readAll(csv);
    QCOMPARE(text.count("\r\n"), 2); // the header and the one note shown
    // Index 1 is the older note, so this fails if the positions were counted from the oldest.
    QVERIFY(text.contains("https://a.example/"));

    // The question still answers with the shown notes as CSV; only the path changes, to a folder
    // that doesn't exist.
    f.dialogs.saveAnswer = f.home.filePath(QStringLiteral("no/such/folder/x.csv"));
    exchange.exportNotes();
    QVERIFY(f.messages.shown.last().text.startsWith(QStringLiteral("Export fehlgeschlagen: ")));
}

void TestNotesExchange::importTakesAnnotationsOnceAndSaysSo()
{
    StateFixture f;
    FakeExportQuestion question;
    // The function for the shown notes is left empty, as only importNotes is called here.
    NotesExchange exchange({&f.notes(), &f.dialogs, &question, {}});
    QObject::connect(&exchange, &NotesExchange::message, &exchange, [&](const QString& text, int seconds) { f.messages.show(text, seconds); });
    const QString source = f.home.filePath(QStringLiteral("hypothesis.json"));
    {
        // The inner scope closes the file, so its bytes are on disk before importNotes reads it by
        // path.
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHypothesis);
    }
    f.dialogs.openAnswer = source;
    exchange.importNotes();
    // A reference, not a copy: the size checks after the later imports read the store's current
    // list through it.
    const NoteEntryList& entries = f.notes().store()->entries();
    QCOMPARE(int(entries.size()), 1);
    QCOMPARE(entries.front().address, QStringLiteral("https://example.org/article"));
    QCOMPARE(entries.front().title, QStringLiteral("\"Artikel\""));
    QCOMPARE(f.messages.shown.last().text,
             QStringLiteral("1 Notiz importiert. Übersprungen (keine Webseite oder leer): 1."));

    exchange.importNotes();
    QCOMPARE(int(entries.size()), 1);
    // Only the start is compared, as a2 is still in the file and still skipped.
    QVERIFY(f.messages.shown.last().text.startsWith(QStringLiteral("0 Notizen importiert. Schon vorhanden: 1.")));

    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<html>no annotations</html>");
    }
    exchange.importNotes();
    QVERIFY(f.messages.shown.last().text.startsWith(QStringLiteral("Import fehlgeschlagen: ")));
    // A failed import leaves the notes already there untouched.
    QCOMPARE(int(entries.size()), 1);
}

void TestNotesExchange::theDialogOffersTheShownNotesOnlyWhenTheyDiffer()
{
    ExportDialog narrowed(10, 3);
    QVERIFY(narrowed.findChild<QRadioButton*>(QStringLiteral("exportShown"))->isEnabled());
    QVERIFY(!narrowed.choice().onlyShown); // all notes unless chosen otherwise
    // Equal counts mean nothing is filtered out, so the choice is disabled.
    ExportDialog whole(10, 10);
    QVERIFY(!whole.findChild<QRadioButton*>(QStringLiteral("exportShown"))->isEnabled());
}

QTEST_MAIN(TestNotesExchange)
#include "tst_notes_exchange.moc"
