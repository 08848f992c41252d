// The tag index: counts and rows that follow a changing list, and the
// search answering tag words from it as it answers them from its texts.
#include "core/notes/note_search.h"
#include "core/notes/notes_document.h"
#include "core/notes/tag_index.h"
#include "core/store/notes_store.h"
#include "core/store/tag_changes.h"
#include "support/debug_log_capture.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {
const QDateTime kNow(QDate(2027, 1, 2), QTime(10, 0));

// `count` notes of ids of their own, every third with "#reise", every fifth
// with "#bahn".
QString documentOf(int count)
{
    QString doc;
    for (int i = 0; i < count; ++i) {
        QString note = QStringLiteral("Notiz %1").arg(i);
        if (i % 3 == 0)
            note += QStringLiteral(" #Reise");
        if (i % 5 == 0)
            note += QStringLiteral(" #bahn");
        doc += buildNoteEntry(kNow.addSecs(-i), QStringLiteral("https://x.example/%1").arg(i), QStringLiteral("T"),
                              note);
    }
    return doc;
}

std::map<QString, int> countsOf(const std::vector<TagCount>& counts)
{
    std::map<QString, int> out;
    for (const TagCount& c : counts)
        out[c.tag] = c.count;
    return out;
}
} // namespace

TEST(TagIndex, CountsFollowTheListAndMatchACountOverIt)
{
    test::DebugLogCapture log;
    NotesStore store{Settings()};
    TagIndex index(&store);
    QSignalSpy changed(&index, &TagIndex::countsChanged);
    store.adoptDocument(documentOf(30));
    EXPECT_EQ(countsOf(index.counts()), countsOf(tagCountsOf(store.entries())));
    EXPECT_EQ(index.count(u"#REISE"), 10);

    // Added, given, renamed and removed tags, a removed note: counted as a
    // fresh count over the list counts them.
    ASSERT_TRUE(store.addEntry(kNow.addDays(1), QStringLiteral("https://y.example/"), std::nullopt,
                               QStringLiteral("neu #bahn")));
    changeTagsAt(store, 3, {QStringLiteral("arbeit")}, {QStringLiteral("bahn")}, kNow);
    renameTag(store, u"reise", u"urlaub", kNow);
    store.removeEntryAt(0, kNow);
    EXPECT_EQ(countsOf(index.counts()), countsOf(tagCountsOf(store.entries())));
    EXPECT_EQ(index.count(u"reise"), 0);
    EXPECT_EQ(index.count(u"arbeit"), 1);
    EXPECT_GT(changed.count(), 3);
}

TEST(TagIndex, TheSearchAnswersTagWordsFromItAsFromItsTexts)
{
    test::DebugLogCapture log;
    // Above the search's inline limit its texts are built on a worker; the
    // index answers at once.
    for (int count : {40, NoteSearch::kInlineLimit + 1}) {
        SCOPED_TRACE(count);
        NotesStore store{Settings()};
        TagIndex index(&store);
        NoteSearch indexed(&store);
        indexed.setTagIndex(&index);
        NoteSearch plain(&store);
        store.adoptDocument(documentOf(count));
        for (const char* query : {"tag:reise", "tag:#BAHN tag:reise", "tag:nirgends", "tag:reise notiz", "notiz"}) {
            SCOPED_TRACE(query);
            indexed.setQuery(QString::fromLatin1(query));
            plain.setQuery(QString::fromLatin1(query));
            indexed.waitForResults();
            plain.waitForResults();
            if (QByteArray(query).startsWith("tag:") && !QByteArray(query).contains("notiz")) {
                EXPECT_FALSE(indexed.isPending());
            }
            ASSERT_EQ(indexed.matchCount(), plain.matchCount());
            for (int row = 0; row < count; row += 7)
                EXPECT_EQ(indexed.matches(row), plain.matches(row)) << row;
        }
        // The answer follows a change of tags while it stands.
        indexed.setQuery(QStringLiteral("tag:arbeit"));
        plain.setQuery(QStringLiteral("tag:arbeit"));
        changeTagsAt(store, 1, {QStringLiteral("arbeit")}, {}, kNow);
        indexed.waitForResults();
        plain.waitForResults();
        EXPECT_EQ(indexed.matchCount(), 1);
        EXPECT_TRUE(indexed.matches(1));
        EXPECT_EQ(plain.matchCount(), 1);
    }
}

TEST(TagIndex, ALongListIsReadBetweenTheEventsAndAnswersRightWhileItIsRead)
{
    test::DebugLogCapture log;
    const int count = int(TagIndex::kInlineRows) * 3;
    const QString doc = documentOf(count);
    // What comes first after the load, before the slices have read the list.
    enum class First { Events, Question, Insertion, Removal };
    for (const First first : {First::Events, First::Question, First::Insertion, First::Removal}) {
        SCOPED_TRACE(int(first));
        NotesStore store{Settings()};
        TagIndex index(&store);
        QSignalSpy changed(&index, &TagIndex::countsChanged);
        store.adoptDocument(doc);
        switch (first) {
        case First::Events:
            ASSERT_TRUE(changed.wait(10000));
            break;
        case First::Question:
            break;
        case First::Insertion:
            ASSERT_TRUE(store.addEntry(kNow.addDays(1), QStringLiteral("https://y.example/"), std::nullopt,
                                       QStringLiteral("neu #bahn #neu")));
            break;
        case First::Removal:
            ASSERT_TRUE(store.removeEntryAt(count - 3, kNow)); // "Notiz 3 #Reise", read last
            break;
        }
        EXPECT_EQ(countsOf(index.counts()), countsOf(tagCountsOf(store.entries())));
        std::vector<char> flags;
        int matched = 0;
        index.rowsWith({tagKey(u"bahn")}, flags, matched);
        ASSERT_EQ(flags.size(), store.entries().size());
        int expected = 0;
        for (std::size_t row = 0; row < flags.size(); ++row) {
            const QStringList tags = tagsOf(store.entries()[row]);
            const bool tagged =
                std::any_of(tags.begin(), tags.end(), [](const QString& t) { return tagKey(t) == tagKey(u"bahn"); });
            expected += tagged;
            EXPECT_EQ(flags[row] != 0, tagged) << row;
        }
        EXPECT_EQ(matched, expected);
        // The counts are announced once the list has been read.
        EXPECT_TRUE(!changed.isEmpty() || changed.wait(10000));
    }
}
