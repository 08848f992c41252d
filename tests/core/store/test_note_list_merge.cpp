// The merge of two writers' lists over the notes' identities: edits,
// removals, restores and the trash, on whole documents as the store's save
// and the sync merge them.
#include "core/notes/notes_document.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document_data.h"
#include "core/store/note_list_merge.h"
#include "core/store/notes_store.h"
#include "core/sync/three_way_merge.h"
#include "support/debug_log_capture.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 20), QTime(9, minute));
}

const QDateTime kEditedHere(QDate(2027, 1, 2), QTime(10, 0));
const QDateTime kEditedThere(QDate(2027, 1, 3), QTime(11, 0));

// Three notes of ids of their own: a (newest), b, c.
QString baseDocument()
{
    QString doc;
    for (const char* n : {"a", "b", "c"})
        doc += buildNoteEntry(at(n[0] - 'a' + 1), QStringLiteral("https://x.example/%1").arg(n), QStringLiteral("T"),
                              QString::fromLatin1(n));
    return doc;
}

using Step = std::function<void(NotesStore&)>;

// The document after `step` on a store holding `document`.
QString after(const QString& document, const Step& step)
{
    NotesStore s{Settings()};
    s.adoptDocument(document);
    if (step)
        step(s);
    return s.document();
}

int indexOf(NotesStore& s, const char* note)
{
    for (std::size_t i = 0; i < s.entries().size(); ++i)
        if (wordingOf(s.entries()[i]).note.startsWith(QString::fromLatin1(note)))
            return int(i);
    ADD_FAILURE() << "no note " << note;
    return -1;
}

Step edit(const char* note, const char* to, const QDateTime& when)
{
    return [=](NotesStore& s) { ASSERT_TRUE(s.editEntryAt(indexOf(s, note), when, std::nullopt, QString::fromLatin1(to))); };
}
Step removeNote(const char* note)
{
    return [=](NotesStore& s) { ASSERT_TRUE(s.removeEntryAt(indexOf(s, note), at(30))); };
}
Step restoreFirst()
{
    return [](NotesStore& s) { ASSERT_GE(s.restoreTrashedAt(0), 0); };
}
Step emptyTrash()
{
    return [](NotesStore& s) { ASSERT_EQ(s.emptyTrash(), 1); };
}

QStringList notesOf(const NoteEntryList& entries)
{
    QStringList out;
    for (const NoteEntry& e : entries)
        out << wordingOf(e).note + (e.hasOtherWording() ? QStringLiteral("|") + e.otherWording().note : QString());
    return out;
}

QStringList trashOf(const QString& document)
{
    NotesStore s{Settings()};
    s.adoptDocument(document);
    QStringList out;
    for (const TrashedNote& t : s.kept().trash)
        out << splitNotesDocument(t.html).front().comment;
    return out;
}

} // namespace

TEST(NoteListMerge, EditsRemovalsAndRestoresMeetAsTheyShould)
{
    test::DebugLogCapture log;
    const QString base = baseDocument();
    const QString trashedB = after(base, removeNote("b")); // b in the trash
    struct Case {
        const char* name;
        QString base;
        Step here, there;
        QStringList live;  // notes after the merge ("own|other" for two wordings)
        QStringList trash; // the trash after the merge
    };
    const Case cases[] = {
        {"edit here, nothing there", base, edit("b", "b2", kEditedHere), {}, {"a", "b2", "c"}, {}},
        {"edit here, removal there", base, edit("b", "b2", kEditedHere), removeNote("b"), {"a", "b2", "c"}, {}},
        {"removal here, edit there", base, removeNote("b"), edit("b", "b3", kEditedThere), {"a", "b3", "c"}, {}},
        {"the same edit on both sides", base, edit("b", "b2", kEditedHere), edit("b", "b2", kEditedHere),
         {"a", "b2", "c"}, {}},
        {"two different edits keep both", base, edit("b", "b2", kEditedHere), edit("b", "b3", kEditedThere),
         {"a", "b2|b3", "c"}, {}},
        {"edits of different notes", base, edit("a", "a2", kEditedHere), edit("c", "c3", kEditedThere),
         {"a2", "b", "c3"}, {}},
        {"removal on both sides", base, removeNote("b"), removeNote("b"), {"a", "c"}, {"b"}},
        {"removal here travels", base, removeNote("b"), {}, {"a", "c"}, {"b"}},
        {"restore here travels", trashedB, restoreFirst(), {}, {"a", "b", "c"}, {}},
        {"restore here, deleted for good there", trashedB, restoreFirst(), emptyTrash(), {"a", "b", "c"}, {}},
        {"deleted for good here", trashedB, emptyTrash(), {}, {"a", "c"}, {}},
        {"restore here, edit of another there", trashedB, restoreFirst(), edit("a", "a3", kEditedThere),
         {"a3", "b", "c"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mine = after(c.base, c.here);
        const QString theirs = after(c.base, c.there);
        // The store's merge and the sync's merge, from either side.
        for (const QString& merged : {mergeNotesDocumentTexts(c.base, mine, theirs).document,
                                      mergeNotesDocuments(c.base, mine, theirs).document}) {
            EXPECT_EQ(notesOf(readNotesDocumentData(merged).entries), c.live);
            EXPECT_EQ(trashOf(merged), c.trash);
        }
        QStringList swapped = c.live;
        for (QString& n : swapped) {
            const QStringList both = n.split(u'|');
            if (both.size() == 2)
                n = both[1] + u'|' + both[0];
        }
        EXPECT_EQ(notesOf(readNotesDocumentData(mergeNotesDocumentTexts(c.base, theirs, mine).document).entries), swapped);
    }
}

TEST(NoteListMerge, AnEditBeatingARemovalKeepsTheRemovedWordingInItsHistory)
{
    test::DebugLogCapture log;
    const QString base = baseDocument();
    const QString mine = after(base, removeNote("b"));
    const QString theirs = after(base, edit("b", "b3", kEditedThere));
    NotesStore s{Settings()};
    s.adoptDocument(mergeNotesDocumentTexts(base, mine, theirs).document);
    const int b = indexOf(s, "b3");
    EXPECT_EQ(s.entries()[size_t(b)].edited, QStringLiteral("03.01.2027"));
    ASSERT_FALSE(s.historyAt(b).empty());
    EXPECT_EQ(s.historyAt(b).front().note, QStringLiteral("b"));
    EXPECT_TRUE(s.kept().trash.empty());
}

TEST(NoteListMerge, TwinsOfAnOldFileAreToldApartByTheirMarkup)
{
    test::DebugLogCapture log;
    // Two entries of one id (one second, addresses of one length) and a third.
    const QString t1 = buildNoteEntry(at(7), QStringLiteral("https://p.example/"), QStringLiteral("T"), "erster");
    const QString t2 = buildNoteEntry(at(7), QStringLiteral("https://q.example/"), QStringLiteral("T"), "zweiter");
    const QString base = t1 + t2 + buildNoteEntry(at(8), QStringLiteral("https://r.example/"), QString(), "drei");
    // Here the first twin is edited (it gets an id of its own), there the second goes.
    const QString mine = after(base, edit("erster", "erster neu", kEditedHere));
    const QString theirs = after(base, removeNote("zweiter"));
    const NoteEntryList merged = readNotesDocumentData(mergeNotesDocumentTexts(base, mine, theirs).document).entries;
    EXPECT_EQ(notesOf(merged), (QStringList{"erster neu", "drei"}));
    EXPECT_NE(merged[0].id, splitNotesDocument(t1).front().id);
    // Only the twin that was removed there goes; the one kept here stays.
    const QString onlyThere = mergeNotesDocumentTexts(base, base, theirs).document;
    EXPECT_EQ(notesOf(readNotesDocumentData(onlyThere).entries), (QStringList{"erster", "drei"}));
}

TEST(NoteListMerge, AnOldWriterKeepsTheDataWhenAddingAndDropsItWhenWritingBack)
{
    test::DebugLogCapture log;
    const QString base = after(after(baseDocument(), edit("a", "a2", kEditedHere)), removeNote("c"));
    // What a writer that reads only the entries does: add in front, or write
    // the entries back after a removal.
    const QString added = buildNoteEntry(at(40), QStringLiteral("https://y.example/"), QString(), "alt neu") + base;
    NoteEntryList rest = splitNotesDocumentWithParser(base);
    EXPECT_EQ(notesOf(rest), (QStringList{"a2", "b"})); // the reader's rule: the live notes only
    rest.erase(rest.begin() + 1);
    const QString writtenBack = writeBackNoteEntries(rest);

    NotesStore s{Settings()};
    s.adoptDocument(added);
    EXPECT_EQ(notesOf(s.entries()), (QStringList{"alt neu", "a2", "b"}));
    EXPECT_EQ(s.entries()[1].edited, QStringLiteral("02.01.2027"));
    EXPECT_EQ(s.kept().trash.size(), 1u);

    // Merged with a change here, the written-back copy loses no live note and
    // brings none back; only the trash and the histories are gone with it.
    const QString mine = after(base, edit("b", "b2", kEditedHere));
    const QString merged = mergeNotesDocumentTexts(base, mine, writtenBack).document;
    EXPECT_EQ(notesOf(readNotesDocumentData(merged).entries), (QStringList{"a2", "b2"}));
    EXPECT_TRUE(trashOf(merged).isEmpty());
}
