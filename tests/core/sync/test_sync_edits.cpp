// Two homes editing, removing and restoring one note, synced through a real
// Apache mod_dav server: every wording stays.
#include "home_store_step.h"
#include "sync_test_util.h"

#include "core/notes/note_wording.h"
#include "core/notes/notes_document_data.h"
#include "core/store/notes_store.h"
#include "support/debug_log_capture.h"
#include "support/future_wait.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <tuple>

namespace kestrova::test {
namespace {

int indexOf(const NotesStore& s, const QString& note)
{
    for (std::size_t i = 0; i < s.entries().size(); ++i)
        if (wordingOf(s.entries()[i]).note == note)
            return int(i);
    ADD_FAILURE() << "no note " << note.toStdString();
    return -1;
}

QStringList wordings(const Home& home)
{
    QStringList out;
    for (const NoteEntry& e : readNotesDocumentData(home.document()).entries)
        out << wordingOf(e).note + (e.hasOtherWording() ? u'|' + e.otherWording().note : QString());
    return out;
}

TEST(SyncEdits, TwoHomesKeepEveryWordingThroughAWebDavServer)
{
    DebugLogCapture log;
    WebDavServer server(WebDavServer::Options{true});
    ASSERT_TRUE(server.start()) << server.output().toStdString() << server.errorLog().toStdString();
    Home a(server), b(server);
    // Addresses of different lengths: three ids of their own (notes added
    // in one second under one address length would be twins).
    for (const char* n : {"drei", "zwei-", "eins--"})
        a.add(QString::fromLatin1(n));
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());
    const QDateTime when(QDate(2027, 1, 2), QTime(12, 0));

    // "eins" edited differently on both; "zwei" edited on a, removed on b.
    change(a, [&](NotesStore& s) {
        ASSERT_TRUE(s.editEntryAt(indexOf(s, "eins--"), when, std::nullopt, QStringLiteral("eins von a")));
        ASSERT_TRUE(s.editEntryAt(indexOf(s, "zwei-"), when, std::nullopt, QStringLiteral("zwei von a")));
    });
    change(b, [&](NotesStore& s) {
        ASSERT_TRUE(s.editEntryAt(indexOf(s, "eins--"), when.addDays(1), std::nullopt, QStringLiteral("eins von b")));
        ASSERT_TRUE(s.removeEntryAt(indexOf(s, "zwei-")));
        ASSERT_TRUE(s.removeEntryAt(indexOf(s, "drei")));
    });
    ASSERT_TRUE(a.sync().ok());
    SyncReport r = b.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Told by note: "zwei" back here, "eins" changed on both sides, "drei" gone.
    EXPECT_EQ(std::tuple(r.notesIn, r.changedIn, r.removedIn), std::tuple(1, 1, 0));
    EXPECT_EQ(std::tuple(r.notesOut, r.changedOut, r.removedOut), std::tuple(0, 1, 1));
    r = a.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(std::tuple(r.notesIn, r.changedIn, r.removedIn), std::tuple(0, 1, 1));
    const QStringList expected{"eins von b|eins von a", "zwei von a"};
    EXPECT_EQ(wordings(b), expected);
    EXPECT_EQ(wordings(a), expected);

    // b keeps a's wording of "eins" and restores "drei"; a sees both.
    change(b, [&](NotesStore& s) {
        ASSERT_TRUE(s.keepWordingAt(indexOf(s, "eins von b"), true, when.addDays(2)));
        ASSERT_EQ(s.kept().trash.size(), 1u); // "drei"; "zwei" lives on, edited on a
        ASSERT_GE(s.restoreTrashedAt(0), 0);
    });
    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    // "drei" comes back where it stood on b when it went (behind "eins").
    EXPECT_EQ(wordings(a), (QStringList{"eins von a", "drei", "zwei von a"}));
    NotesStore s(syncSettings());
    s.adoptDocument(a.document());
    const std::vector<NoteWording> history = s.historyAt(0);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().note, QStringLiteral("eins von b"));
    EXPECT_TRUE(s.kept().trash.empty());
}

} // namespace
} // namespace kestrova::test
