// Two homes giving and taking tags of the same notes, synced through a real
// Apache mod_dav server: every change of tags on either side holds.
#include "home_store_step.h"
#include "sync_test_util.h"

#include "core/notes/note_tags.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document_data.h"
#include "core/store/notes_store.h"
#include "core/store/tag_changes.h"
#include "support/debug_log_capture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kestrova::test {
namespace {

const QDateTime kWhen(QDate(2027, 1, 2), QTime(12, 0));

int indexOf(const NotesStore& s, const QString& start)
{
    for (std::size_t i = 0; i < s.entries().size(); ++i)
        if (wordingOf(s.entries()[i]).note.startsWith(start))
            return int(i);
    ADD_FAILURE() << "no note " << start.toStdString();
    return -1;
}

// "note: tag tag" per live note, in list order.
QStringList tagLines(const Home& home)
{
    QStringList out;
    for (const NoteEntry& e : readNotesDocumentData(home.document()).entries)
        out << wordingOf(e).note + QStringLiteral(": ") + tagsOf(e).join(u' ');
    return out;
}

std::function<void(NotesStore&)> tags(const char* note, QStringList add, QStringList remove = {})
{
    return [=](NotesStore& s) {
        ASSERT_TRUE(changeTagsAt(s, indexOf(s, QString::fromUtf8(note)), add, remove, kWhen)) << note;
    };
}

TEST(SyncTags, TwoHomesKeepEveryChangeOfTagsThroughAWebDavServer)
{
    DebugLogCapture log;
    WebDavServer server(WebDavServer::Options{true});
    ASSERT_TRUE(server.start()) << server.output().toStdString() << server.errorLog().toStdString();
    Home a(server), b(server);
    // Addresses of different lengths: ids of their own.
    for (const char* n : {"vier #reise", "drei-", "zwei--", "eins---"})
        a.add(QString::fromLatin1(n));
    change(a, [](NotesStore& s) {
        for (const char* n : {"eins", "zwei", "drei"})
            tags(n, {QStringLiteral("alt"), QStringLiteral("beide")})(s);
    });
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());

    const struct {
        const char* note;
        QStringList onA, offA, onB, offB;
    } steps[] = {
        {"eins", {"von-a"}, {"alt"}, {"von-b"}, {"beide"}}, // added and removed on both sides
        {"zwei", {"neu"}, {}, {"neu"}, {}},                 // the same tag added on both
        {"drei", {}, {"alt"}, {}, {"alt"}},                 // the same tag removed on both
        {"vier", {"bahn"}, {}, {}, {"reise"}},              // a hashtag removed there: an edit of the text
    };
    change(a, [&](NotesStore& s) {
        for (const auto& st : steps)
            if (!st.onA.isEmpty() || !st.offA.isEmpty())
                tags(st.note, st.onA, st.offA)(s);
    });
    change(b, [&](NotesStore& s) {
        for (const auto& st : steps)
            if (!st.onB.isEmpty() || !st.offB.isEmpty())
                tags(st.note, st.onB, st.offB)(s);
    });
    ASSERT_TRUE(a.sync().ok());
    SyncReport r = b.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_TRUE(a.sync().ok());
    const QStringList expected{"eins---: von-a von-b", "zwei--: alt beide neu", "drei-: beide", "vier reise: bahn"};
    EXPECT_EQ(tagLines(b), expected);
    EXPECT_EQ(tagLines(a), expected);

    // A note tagged on one home and removed on the other stays, with its tags.
    change(a, tags("zwei", {QStringLiteral("bleibt")}));
    change(b, [](NotesStore& s) { ASSERT_TRUE(s.removeEntryAt(indexOf(s, QStringLiteral("zwei")))); });
    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());
    EXPECT_TRUE(tagLines(b).contains(QStringLiteral("zwei--: alt beide neu bleibt"))) << tagLines(b).join(u'\n').toStdString();
    EXPECT_EQ(tagLines(a), tagLines(b));
}

} // namespace
} // namespace kestrova::test
