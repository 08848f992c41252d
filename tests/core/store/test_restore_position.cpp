// Where a note from the trash goes back: beside the notes it stood between,
// as far as they are still there, whatever became of the list meanwhile.
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;

namespace {

QString entry(const QString& note, int minute)
{
    return buildNoteEntry(QDateTime(QDate(2026, 12, 1), QTime(8, minute)),
                          QStringLiteral("https://s.example/%1").arg(minute), QStringLiteral("Seite"), note);
}

QStringList notes(const NotesStore& s)
{
    QStringList out;
    for (const NoteEntry& e : s.entries())
        out << wordingOf(e).note;
    return out;
}

int indexOf(const NotesStore& s, const char* note)
{
    return int(notes(s).indexOf(QLatin1String(note)));
}

// The list "a b c d e" with "c" removed; `change` then acts on it.
struct Case {
    const char* what;
    std::function<void(NotesStore&)> change;
    QStringList after; // the list once "c" is restored
};

} // namespace

TEST(RestorePosition, ANoteGoesBackBesideItsOldNeighboursAsFarAsTheyLive)
{
    const auto remove = [](const char* note) {
        return [note](NotesStore& s) { ASSERT_TRUE(s.removeEntryAt(indexOf(s, note))); };
    };
    const Case cases[] = {
        {"nothing changed", [](NotesStore&) {}, {"a", "b", "c", "d", "e"}},
        {"notes added in front",
         [](NotesStore& s) {
             s.insertEntryAt(0, splitNotesDocument(entry(QStringLiteral("x"), 20)).front());
             s.insertEntryAt(0, splitNotesDocument(entry(QStringLiteral("y"), 21)).front());
         },
         {"y", "x", "a", "b", "c", "d", "e"}},
        {"the one in front removed", remove("b"), {"a", "c", "d", "e"}},
        {"the one after removed", remove("d"), {"a", "b", "c", "e"}},
        {"both removed: the old position", [&](NotesStore& s) { remove("b")(s); remove("d")(s); }, {"a", "e", "c"}},
        {"both removed, the list shorter than the position",
         [&](NotesStore& s) { remove("a")(s); remove("b")(s); remove("d")(s); }, {"e", "c"}},
        {"reordered by a merge",
         [](NotesStore& s) {
             // What a merge with another writer's order leaves: "b" last.
             std::optional<NoteEntry> b = s.takeEntryAt(indexOf(s, "b"));
             ASSERT_TRUE(b);
             s.insertEntryAt(int(s.entries().size()), *b);
         },
         {"a", "d", "e", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotesStore s{Settings{}};
        QString doc;
        int minute = 0;
        for (const char* n : {"a", "b", "c", "d", "e"})
            doc += entry(QLatin1String(n), ++minute);
        s.adoptDocument(doc);
        ASSERT_TRUE(s.removeEntryAt(2, QDateTime(QDate(2027, 1, 2), QTime(9, 0))));
        c.change(s);
        const int trashed = int(s.kept().trash.size()) - 1; // "c" went first, so is last
        ASSERT_EQ(s.kept().trash[std::size_t(trashed)].id, splitNotesDocument(entry(QStringLiteral("c"), 3)).front().id);
        const int at = s.restoreTrashedAt(trashed);
        EXPECT_EQ(notes(s), c.after);
        EXPECT_EQ(at, int(c.after.indexOf(QStringLiteral("c"))));
    }
}

TEST(RestorePosition, NeighboursTravelWithTheFileAndItemsWithoutThemKeepTheirPosition)
{
    NotesStore s{Settings{}};
    s.adoptDocument(entry(QStringLiteral("a"), 1) + entry(QStringLiteral("b"), 2) + entry(QStringLiteral("c"), 3));
    ASSERT_TRUE(s.removeEntryAt(1));
    const TrashedNote item = s.kept().trash.front();
    EXPECT_EQ(item.before, s.entries()[0].id);
    EXPECT_EQ(item.after, s.entries()[1].id);

    // Read back from the document, with a note added in front meanwhile.
    NotesStore again{Settings{}};
    again.adoptDocument(entry(QStringLiteral("x"), 9) + s.document());
    ASSERT_EQ(again.kept().trash.size(), 1u);
    EXPECT_EQ(again.kept().trash.front(), item);
    EXPECT_EQ(again.restoreTrashedAt(0), 2);
    EXPECT_EQ(notes(again), (QStringList{"x", "a", "b", "c"}));

    // An item of an earlier version, without neighbours, goes to its position.
    TrashedNote old = item;
    old.before.clear();
    old.after.clear();
    NotesStore third{Settings{}};
    third.adoptDocument(entry(QStringLiteral("x"), 9) + entry(QStringLiteral("a"), 1) + entry(QStringLiteral("c"), 3));
    third.insertTrashed(0, old);
    EXPECT_EQ(third.restoreTrashedAt(0), 1);
    EXPECT_EQ(notes(third), (QStringList{"x", "b", "a", "c"}));
}
