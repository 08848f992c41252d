// The notes store's changes to single notes: edit, the history of earlier
// wordings, the trash and its days, and edits meeting another writer's.
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"
#include "core/notes/quote_contexts.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"
#include "support/debug_log_capture.h"
#include "support/notes_file_fixture.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Each test drives a NotesStore either in memory, through adoptDocument, or on an encrypted file
// in a temporary directory, through the fixture's writeFile, open and save. The store reports the
// end of an open or save through a callback, which run turns into a blocking call that returns the
// outcome. Entries are built from fixed dates, so an expected id can be had by building the same
// entry again. Lists are compared by their notes' full wordings, in order, which checks content
// and position at once.
constexpr int kWait = 20000;

// The prefix and suffix go into the key text, so the file written by the fixture and the stores
// that open it must use the same pair. Only the days in the trash vary between tests.
Settings testSettings(int trashDays = 30)
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    s.trashDays = trashDays;
    return s;
}

QDateTime at(int day, int minute = 0)
{
    return QDateTime(QDate(2027, 1, day), QTime(9, minute));
}

// The minute sets both the time and the address: 3 gives 08:03 and an address ending in /3. It
// must be from 0 to 59 and differ between the entries of one list, or they would share both.
QString entry(const char* note, int minute)
{
    return buildNoteEntry(QDateTime(QDate(2026, 12, 1), QTime(8, minute)), QStringLiteral("https://s.example/%1").arg(minute),
                          QStringLiteral("Seite"), QString::fromUtf8(note));
}

// Setting the object name inside the callback emits objectNameChanged, the signal the spy waits
// for; the context object has no other use.
NotesStore::Outcome run(const std::function<void(NotesStore::Done)>& start)
{
    auto outcome = std::make_shared<std::optional<NotesStore::Outcome>>();
    QObject context;
    QSignalSpy done(&context, &QObject::objectNameChanged);
    start([outcome, &context](const NotesStore::Outcome& o) {
        *outcome = o;
        context.setObjectName(QStringLiteral("done"));
    });
    // The callback may already have run inside start. QSignalSpy::wait only ends on a new
    // emission, so waiting then would last the whole timeout.
    if (!*outcome)
        done.wait(kWait);
    EXPECT_TRUE(outcome->has_value()) << "the operation did not end";
    return outcome->value_or(NotesStore::Outcome{});
}

QStringList notes(const NoteEntryList& entries)
{
    QStringList out;
    for (const NoteEntry& e : entries)
        out << wordingOf(e).note;
    return out;
}

class NotesStoreChangesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so it has to be declared after it.
    QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    test::DebugLogCapture log;

    // The key text also depends on the file's name, so the document is encrypted under the name by
    // which the stores open it. A failed ASSERT_TRUE here ends only this helper, not the calling
    // test.
    void writeFile(const QString& document)
    {
        const SaveResult r = saveNotesFile(path, keyText(testSettings(), QFileInfo(path).fileName()), document);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    bool open(NotesStore& s) { return run([&](auto done) { s.open(path, done); }).ok; }
    bool save(NotesStore& s) { return run([&](auto done) { s.save(done); }).ok; }
};

} // namespace

TEST_F(NotesStoreChangesTest, AnEditKeepsTheNotesIdAddressDateAndPlace)
{
    NotesStore s(testSettings());
    s.adoptDocument(entry("eins", 1) + entry("zwei\nZeile", 2) + entry("drei", 3));
    // A copy, not a reference, since the edit below changes the entry in the list.
    const NoteEntry before = s.entries()[1];
    QSignalSpy removed(&s, &NoteEntrySource::entriesRemoved);
    QSignalSpy inserted(&s, &NoteEntrySource::entriesInserted);

    // Without a new title only the note's text can differ, and it doesn't. Both spies already
    // listen, so the single removal counted below also shows that the two refused edits announced
    // nothing.
    EXPECT_FALSE(s.editEntryAt(1, at(2), std::nullopt, QStringLiteral("zwei\nZeile"))); // the same wording
    EXPECT_FALSE(s.editEntryAt(3, at(2), std::nullopt, QStringLiteral("x")));          // no such entry
    ASSERT_TRUE(s.editEntryAt(1, at(2), QStringLiteral("Neuer <Titel>"), QStringLiteral("zwei & mehr\nZeile")));
    const NoteEntry& after = s.entries()[1];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.address, before.address);
    EXPECT_EQ(after.date, before.date);
    EXPECT_EQ(after.title, QStringLiteral("\"Neuer <Titel>\""));
    // The comment is the one-line form, with the line break turned into a space; the wording keeps
    // the break.
    EXPECT_EQ(after.comment, QStringLiteral("zwei & mehr Zeile"));
    EXPECT_EQ(after.edited, QStringLiteral("02.01.2027"));
    EXPECT_EQ(wordingOf(after).note, QStringLiteral("zwei & mehr\nZeile"));
    EXPECT_EQ(notes(s.entries()), (QStringList{"eins", "zwei & mehr\nZeile", "drei"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.takeFirst(), (QList<QVariant>{1, 1}));
    EXPECT_TRUE(s.containsNote(QStringLiteral("zwei & mehr\nZeile")));
    EXPECT_FALSE(s.containsNote(QStringLiteral("zwei\nZeile")));

    // The earlier wording is its history; the document's own reader sees
    // only the current wording, and the edit date comes back with it.
    ASSERT_EQ(s.historyAt(1).size(), 1u);
    EXPECT_EQ(s.historyAt(1).front(), (NoteWording{"01.12.2026", "Seite", "zwei\nZeile"}));
    const QString doc = s.document();
    EXPECT_EQ(notes(splitNotesDocumentWithParser(doc)), notes(s.entries()));
    EXPECT_FALSE(doc.contains(QStringLiteral("zwei\nZeile"))) << "an earlier wording in plain sight";
    EXPECT_EQ(readNotesDocumentData(doc).entries, s.entries());
}

TEST_F(NotesStoreChangesTest, HistoryKeepsTheTenNewestWordingsAndRestoringOneIsAnEdit)
{
    NotesStore s(testSettings());
    s.adoptDocument(entry("Fassung 0", 1));
    // Twelve edits push wordings 0 to 11 into the history. With room for ten, 0 and 1 drop out,
    // leaving 11 at the front and 2 at the back.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(s.editEntryAt(0, at(2, i), std::nullopt, QStringLiteral("Fassung %1").arg(i)));
    const std::vector<NoteWording> history = s.historyAt(0);
    ASSERT_EQ(history.size(), std::size_t(kHistoryLimit));
    EXPECT_EQ(history.front().note, QStringLiteral("Fassung 11"));
    EXPECT_EQ(history.back().note, QStringLiteral("Fassung 2"));

    // Index 9 is the oldest wording kept, "Fassung 2". Restoring it moves the current "Fassung 12"
    // to the front of the history, which still ends at index 9, so index 10 is refused.
    ASSERT_TRUE(s.restoreWordingAt(0, 9, at(3)));
    EXPECT_EQ(wordingOf(s.entries()[0]).note, QStringLiteral("Fassung 2"));
    EXPECT_EQ(s.entries()[0].edited, QStringLiteral("03.01.2027"));
    EXPECT_EQ(s.historyAt(0).front().note, QStringLiteral("Fassung 12"));
    EXPECT_FALSE(s.restoreWordingAt(0, 10, at(3)));
}

TEST_F(NotesStoreChangesTest, RemovedNotesWaitInTheTrashForTheirDaysAndComeBackWhereTheyStood)
{
    writeFile(entry("eins", 1) + entry("zwei", 2) + entry("drei", 3));
    NotesStore s(testSettings(2));
    ASSERT_TRUE(open(s));
    // The real clock, unlike the fixed dates elsewhere, because save is given no time to measure
    // the trash's age by. With two days allowed, three days ago is past and one day ago is not.
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(s.removeEntryAt(1, now.addDays(-3))); // "zwei", past its days at the next save
    // Index 1 again: removing "zwei" moved "drei" up from 2.
    ASSERT_TRUE(s.removeEntryAt(1, now.addDays(-1))); // "drei"
    EXPECT_EQ(notes(s.entries()), QStringList{"eins"});
    ASSERT_EQ(s.kept().trash.size(), 2u);
    ASSERT_TRUE(save(s));

    NotesStore again(testSettings(2));
    ASSERT_TRUE(open(again));
    ASSERT_EQ(again.kept().trash.size(), 1u);
    EXPECT_EQ(again.kept().trash.front().id, splitNotesDocument(entry("drei", 3)).front().id);
    EXPECT_EQ(again.restoreTrashedAt(0), 1);
    EXPECT_EQ(notes(again.entries()), (QStringList{"eins", "drei"}));
    EXPECT_TRUE(again.kept().trash.empty());
    // The trash is empty by now, and -1 says that nothing was restored.
    EXPECT_EQ(again.restoreTrashedAt(0), -1);

    // A note whose id was given again meanwhile comes back with one of its own.
    ASSERT_TRUE(again.removeEntryAt(1));
    again.insertEntryAt(1, splitNotesDocument(entry("drei", 3)).front());
    ASSERT_EQ(again.restoreTrashedAt(0), 1);
    EXPECT_NE(again.entries()[0].id, again.entries()[1].id);
    EXPECT_EQ(again.emptyTrash(), 0);
}

TEST_F(NotesStoreChangesTest, SaveKeepsEveryWordingWhenAnotherWriterEditedMeanwhile)
{
    writeFile(entry("eins", 1) + entry("zwei", 2));
    NotesStore here(testSettings());
    NotesStore there(testSettings());
    // Both stores must read the file before either changes it, so that the later save here meets a
    // file that has moved on.
    ASSERT_TRUE(open(here));
    ASSERT_TRUE(open(there));
    ASSERT_TRUE(there.editEntryAt(0, at(3), std::nullopt, QStringLiteral("eins dort")));
    ASSERT_TRUE(there.editEntryAt(1, at(3), std::nullopt, QStringLiteral("zwei dort")));
    ASSERT_TRUE(save(there));

    // Dated a day before the edit made there, yet it stays the current wording after the merge:
    // the later date does not win, and the other text is held beside it.
    ASSERT_TRUE(here.editEntryAt(0, at(2), std::nullopt, QStringLiteral("eins hier")));
    ASSERT_TRUE(here.removeEntryAt(1));
    QSignalSpy merged(&here, &NotesStore::merged);
    ASSERT_TRUE(save(here));
    ASSERT_EQ(merged.count(), 1);
    // Taken over: "zwei" back, and "eins" with a second wording.
    EXPECT_EQ(merged.first().first().toInt(), 2);
    // "zwei" edited there beats its removal here; "eins" has two wordings.
    EXPECT_EQ(notes(here.entries()), (QStringList{"eins hier", "zwei dort"}));
    ASSERT_TRUE(here.entries()[0].hasOtherWording());
    EXPECT_EQ(here.entries()[0].otherWording().note, QStringLiteral("eins dort"));
    // The merged list is what was written, so taking over the other writer's changes leaves
    // nothing to save.
    EXPECT_FALSE(here.hasUnsavedChanges());

    // Keeping the other wording puts the own one into the history.
    ASSERT_TRUE(here.keepWordingAt(0, true, at(4)));
    EXPECT_EQ(wordingOf(here.entries()[0]).note, QStringLiteral("eins dort"));
    EXPECT_FALSE(here.entries()[0].hasOtherWording());
    EXPECT_EQ(here.historyAt(0).front().note, QStringLiteral("eins hier"));
    // The choice is already made, so there is no second wording left to keep.
    EXPECT_FALSE(here.keepWordingAt(0, true, at(4)));
    ASSERT_TRUE(save(here));
    // Opening again replaces the stale list with the file's, showing that the choice made here
    // reaches the other writer and the conflict does not return.
    ASSERT_TRUE(open(there));
    EXPECT_EQ(notes(there.entries()), (QStringList{"eins dort", "zwei dort"}));
    EXPECT_FALSE(there.entries()[0].hasOtherWording());
}

TEST_F(NotesStoreChangesTest, AnEditKeepsTheContextsOfTheQuotesItStillHolds)
{
    const std::vector<QuoteSelector> contexts{{QStringLiteral("erstes Zitat"), QStringLiteral("vor"), QStringLiteral("nach"), 7},
                                              {QStringLiteral("zweites Zitat"), QStringLiteral("v"), QStringLiteral("n"), 40}};
    NotesStore s(testSettings());
    ASSERT_TRUE(s.addEntry(at(1), QStringLiteral("https://q.example/"), QStringLiteral("Q"),
                           QStringLiteral("> erstes Zitat\n> zweites Zitat\nmeine Sicht"), quoteContextsValue(contexts)));
    // Drops the first quote and changes the text below the second. Only the context whose exact
    // text is still quoted remains, and its position stays 40 although the quote is now the note's
    // first line.
    ASSERT_TRUE(s.editEntryAt(0, at(2), std::nullopt, QStringLiteral("> zweites Zitat\nandere Sicht")));
    const std::vector<QuoteSelector> kept = quoteSelectorsOf(s.entries()[0]);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].exact, QStringLiteral("zweites Zitat"));
    EXPECT_EQ(kept[0].position, 40);
}
