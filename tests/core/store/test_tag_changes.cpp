// Stored tags: kept beside the notes in the document, changed through the
// store as edits, and merged across writers tag by tag.
#include "core/notes/note_tags.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"
#include "core/store/note_list_merge.h"
#include "core/store/notes_store.h"
#include "core/store/tag_changes.h"
#include "core/sync/three_way_merge.h"
#include "support/debug_log_capture.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;

namespace {

const QDateTime kNow(QDate(2027, 2, 1), QTime(12, 0));

QString noteEntry(int minute, const char* note)
{
    return buildNoteEntry(QDateTime(QDate(2026, 12, 20), QTime(9, minute)),
                          QStringLiteral("https://x.example/%1").arg(minute), QStringLiteral("T"),
                          QString::fromUtf8(note));
}

// A store holding `document`.
std::unique_ptr<NotesStore> storeOf(const QString& document)
{
    auto s = std::make_unique<NotesStore>(Settings());
    s->adoptDocument(document);
    return s;
}

using Step = std::function<void(NotesStore&)>;

QString after(const QString& document, const Step& step)
{
    const auto s = storeOf(document);
    if (step)
        step(*s);
    return s->document();
}

Step tagsOn(int index, QStringList add, QStringList remove = {})
{
    return [=](NotesStore& s) { changeTagsAt(s, index, add, remove, kNow); };
}

QStringList tagsAt(const QString& document, int index)
{
    const NoteEntryList entries = readNotesDocumentData(document).entries;
    return index < int(entries.size()) ? tagsOf(entries[std::size_t(index)]) : QStringList{QStringLiteral("<gone>")};
}

} // namespace

TEST(TagChanges, StoredTagsTravelInTheDocumentOutOfTheEntriesSight)
{
    test::DebugLogCapture log;
    const QString doc = after(noteEntry(1, "erste #reise") + noteEntry(2, "zweite"),
                              tagsOn(1, {QStringLiteral("#Arbeit"), QStringLiteral("köln")}));
    EXPECT_EQ(tagsAt(doc, 1), (QStringList{"Arbeit", "köln"}));
    // A reader of the entries alone sees the notes unchanged.
    EXPECT_EQ(splitNotesDocumentWithParser(readNotesDocumentData(doc).body.view().toString()).at(1).comment, QStringLiteral("zweite"));
    EXPECT_FALSE(doc.section(QStringLiteral("<div hidden"), 0, 0).contains(QStringLiteral("Arbeit")));

    // An edit, the trash and back keep them; the stored ones come first.
    const auto s = storeOf(doc);
    ASSERT_TRUE(s->editEntryAt(1, kNow, std::nullopt, QStringLiteral("zweite, neu #reise")));
    EXPECT_EQ(tagsOf(s->entries()[1]), (QStringList{"Arbeit", "köln", "reise"}));
    ASSERT_TRUE(s->removeEntryAt(1, kNow));
    const auto reread = storeOf(s->document());
    ASSERT_EQ(reread->restoreTrashedAt(0), 1);
    EXPECT_EQ(reread->entries()[1].tags, (QStringList{"Arbeit", "köln"}));
}

TEST(TagChanges, AddRemoveRenameAcrossNotes)
{
    test::DebugLogCapture log;
    const auto s = storeOf(noteEntry(1, "Zug nach #Köln #Reise") + noteEntry(2, "ohne") + noteEntry(3, "#reise allein"));
    EXPECT_TRUE(changeTagsAt(*s, 1, {QStringLiteral("reise"), QStringLiteral("Bahn")}, {}, kNow));
    // A tag the remark marks already is not stored twice; nothing new, no change.
    EXPECT_FALSE(changeTagsAt(*s, 0, {QStringLiteral("#REISE")}, {}, kNow));
    EXPECT_TRUE(s->entries()[0].tags.isEmpty());
    // Invalid words are no tags.
    EXPECT_FALSE(changeTagsAt(*s, 2, {QStringLiteral("2024"), QStringLiteral("a b"), QString()}, {}, kNow));

    // A rename reaches stored tags in place and hashtags in remarks (an edit
    // there: the wording before joins the history).
    EXPECT_EQ(renameTag(*s, u"reise", u"urlaub", kNow), 3);
    EXPECT_EQ(wordingOf(s->entries()[0]).note, QStringLiteral("Zug nach #Köln #urlaub"));
    EXPECT_EQ(s->historyAt(0).front().note, QStringLiteral("Zug nach #Köln #Reise"));
    EXPECT_EQ(s->entries()[1].tags, (QStringList{"urlaub", "Bahn"}));
    EXPECT_EQ(tagCountsOf(s->entries()).front().tag, QStringLiteral("urlaub"));
    EXPECT_EQ(renameTag(*s, u"urlaub", u"no tag", kNow), 0);

    // A removal keeps the remark's word without its "#".
    EXPECT_EQ(removeTag(*s, u"#URLAUB", kNow), 3);
    EXPECT_EQ(wordingOf(s->entries()[2]).note, QStringLiteral("urlaub allein"));
    EXPECT_EQ(s->entries()[1].tags, QStringList{"Bahn"});
    EXPECT_TRUE(std::none_of(s->entries().begin(), s->entries().end(),
                             [](const NoteEntry& e) { return hasTag(e, u"urlaub"); }));
    // The identity stays through all of it.
    EXPECT_EQ(s->entries()[0].id, splitNotesDocument(noteEntry(1, "x")).front().id);
}

TEST(TagChanges, TagsMergeTagByTagAcrossWriters)
{
    test::DebugLogCapture log;
    const QString plain = noteEntry(1, "erste") + noteEntry(2, "zweite");
    const QString tagged = after(plain, tagsOn(0, {QStringLiteral("a"), QStringLiteral("b")}));
    const Step editFirst = [](NotesStore& s) { s.editEntryAt(0, kNow, std::nullopt, QStringLiteral("erste neu")); };
    const Step removeFirst = [](NotesStore& s) { s.removeEntryAt(0, kNow); };
    struct Case {
        const char* name;
        QString base;
        Step here, there;
        QStringList tags; // of the first note after the merge
    } cases[] = {
        {"added here", plain, tagsOn(0, {"a"}), {}, {"a"}},
        {"added on both sides", plain, tagsOn(0, {"a"}), tagsOn(0, {"b"}), {"b", "a"}},
        {"added here, removed there", tagged, tagsOn(0, {"c"}), tagsOn(0, {}, {"a"}), {"b", "c"}},
        {"removed on both sides", tagged, tagsOn(0, {}, {"a"}), tagsOn(0, {}, {"b"}), {}},
        {"tags here, wording there", tagged, tagsOn(0, {"c"}), editFirst, {"a", "b", "c"}},
        {"tags here, removal there", tagged, tagsOn(0, {}, {"b"}), removeFirst, {"a"}},
        {"removal here, tags there", tagged, removeFirst, tagsOn(0, {"c"}), {"a", "b", "c"}},
        {"untouched here, removal there", tagged, {}, removeFirst, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mine = after(c.base, c.here);
        const QString theirs = after(c.base, c.there);
        for (const QString& merged : {mergeNotesDocumentTexts(c.base, mine, theirs).document,
                                      mergeNotesDocuments(c.base, mine, theirs).document}) {
            const NoteEntryList entries = readNotesDocumentData(merged).entries;
            const bool firstLives = entries.size() == 2;
            EXPECT_EQ(firstLives ? entries.front().tags : QStringList{}, c.tags);
            // A change of tags never makes two wordings.
            EXPECT_FALSE(firstLives && entries.front().hasOtherWording());
        }
    }
}
