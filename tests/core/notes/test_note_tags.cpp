// Tags: the hashtags of a remark, and their counts over a list.
#include "core/notes/note_tags.h"
#include "core/notes/note_search.h"
#include "core/notes/notes_document.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {
// Sends the remark through the builder and the splitter, so the tests see an entry as a document
// yields it. Time, address and title are fixed and hold no #, which leaves the remark as the one
// source of tags. front() needs the splitter to return at least one entry.
NoteEntry entryWith(const QString& note)
{
    const QDateTime now(QDate(2027, 1, 2), QTime(10, 0, 0));
    return splitNotesDocument(buildNoteEntry(now, QStringLiteral("https://a.example/"), QStringLiteral("T"), note))
        .front();
}
} // namespace

TEST(NoteTags, HashtagsOfARemark)
{
    // Expected tags stand without their # and in the spelling met first: "#Reise and #reise" gives
    // the single tag "Reise".
    struct Case {
        const char* text;
        QStringList tags;
    } cases[] = {
        {"Reise nach #Köln und #reise", {QStringLiteral("Köln"), QStringLiteral("reise")}},
        {"#Reise and #reise are one", {QStringLiteral("Reise")}},
        {"no tags in C# or a.de/#frag or x#y", {}},
        {"numbers #1 #2024 are no tags, #v2 is", {QStringLiteral("v2")}},
        {"#with-dash_and_underscore.", {QStringLiteral("with-dash_and_underscore")}},
        {"(#inParens) #", {QStringLiteral("inParens")}},
        {"&#8364; is a reference, not a tag", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashtagsOf(QString::fromUtf8(c.text)), c.tags) << c.text;

    // A run longer than a tag may be is no tag at all, not a cut one.
    EXPECT_TRUE(hashtagsOf(u'#' + QString(kMaxTagLength + 1, u'a')).isEmpty());
    // The limit itself still passes: kMaxTagLength letters after the # make one tag, and one
    // letter more makes none.
    EXPECT_EQ(hashtagsOf(u'#' + QString(kMaxTagLength, u'a')).size(), 1);
}

TEST(NoteTags, EntriesCarryTagsAndCountThem)
{
    // The first two remarks spell the tag differently, so the counts below also check that case is
    // ignored when tags are merged.
    const NoteEntryList entries = {entryWith(QStringLiteral("first #Reise\nsecond line #work")),
                                   entryWith(QStringLiteral("#reise again")), entryWith(QStringLiteral("none"))};
    EXPECT_TRUE(hasTag(entries[0], u"reise"));
    // The name asked for may carry its # and may differ in case from the remark, which has
    // "#work".
    EXPECT_TRUE(hasTag(entries[0], u"#WORK"));
    EXPECT_FALSE(hasTag(entries[2], u"reise"));
    EXPECT_FALSE(hasTag(entries[0], u"rei")); // a tag is whole, not a prefix

    // "Reise" counts 2, from "#Reise" in the first entry and "#reise" in the second, and keeps the
    // first spelling. The entry without tags adds nothing.
    const std::vector<TagCount> counts = tagCountsOf(entries);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].tag, QStringLiteral("Reise"));
    EXPECT_EQ(counts[0].count, 2);
    EXPECT_EQ(counts[1].tag, QStringLiteral("work"));
    EXPECT_EQ(counts[1].count, 1);
}

TEST(NoteTags, TheSearchFindsATagWholeByTagColonName)
{
    const NoteEntry reise = entryWith(QStringLiteral("Zug #Reise"));
    const NoteEntry reisen = entryWith(QStringLiteral("#reisen bildet"));
    const NoteEntry word = entryWith(QStringLiteral("eine Reise ohne Tag"));
    // The prefix is typed in capitals to show that its case does not matter.
    const QStringList query = searchWords(QStringLiteral("TAG:reise"));
    EXPECT_TRUE(noteMatches(reise, query));
    EXPECT_FALSE(noteMatches(reisen, query));
    EXPECT_FALSE(noteMatches(word, query));
    // The name after the prefix may have a #, and a plain word can stand beside it: "zug" is found
    // in "Zug".
    EXPECT_TRUE(noteMatches(reise, searchWords(QStringLiteral("tag:#reise zug"))));
    // Without the prefix a tag is a word like any other.
    EXPECT_TRUE(noteMatches(reisen, searchWords(QStringLiteral("reise"))));
}

TEST(NoteTags, StoredTagsJoinTheRemarksAndTagLinesNameThem)
{
    NoteEntry e = entryWith(QStringLiteral("Zug #reise #Bahn"));
    // "bahn" is stored here and "#Bahn" stands in the remark. tagsOf lists them once, in the
    // stored spelling, with stored tags ahead of those from the remark.
    e.tags = {QStringLiteral("Arbeit"), QStringLiteral("bahn")};
    EXPECT_EQ(tagsOf(e), (QStringList{"Arbeit", "bahn", "reise"}));
    EXPECT_TRUE(hasTag(e, u"arbeit"));

    struct Case {
        const char* text;
        const char* tag; // nullptr: no tag
    } words[] = {{"#reise", "reise"}, {"  Köln ", "Köln"}, {"v2", "v2"}, {"a-b_c", "a-b_c"},
                 {"2024", nullptr},   {"a b", nullptr},    {"#", nullptr}, {"x.y", nullptr}, {"", nullptr}};
    for (const Case& c : words) {
        const std::optional<QString> t = tagFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(t.has_value(), c.tag != nullptr) << c.text;
        // EXPECT_EQ does not stop the test, so both sides are checked before either is
        // dereferenced.
        if (t && c.tag) {
            EXPECT_EQ(*t, QString::fromUtf8(c.tag));
        }
    }
    EXPECT_FALSE(tagFromText(QString(kMaxTagLength + 1, u'a')));

    QStringList invalid;
    // Commas and blanks both separate. "Reise" repeats "reise" and is dropped without being
    // reported, while "12" and "x/y" cannot be tags and go to the invalid list in their order.
    EXPECT_EQ(tagsOfLine(u"reise, #Köln  arbeit,Reise 12 x/y", &invalid), (QStringList{"reise", "Köln", "arbeit"}));
    EXPECT_EQ(invalid, (QStringList{"12", "x/y"}));
}

TEST(NoteTags, AHashtagIsRenamedWholeInEverySpelling)
{
    // An empty new name takes away the # and leaves the word: "nach #reise." becomes "nach
    // reise.".
    struct Case {
        const char* text;
        const char* to;
        const char* out;
    } cases[] = {
        {"#Reise und #reise", "urlaub", "#urlaub und #urlaub"},
        {"#reisen bleibt, #reise nicht", "urlaub", "#reisen bleibt, #urlaub nicht"},
        {"C#reise a.de/#reise", "urlaub", "C#reise a.de/#reise"},
        {"nach #reise.", "", "nach reise."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withHashtagRenamed(QString::fromUtf8(c.text), u"reise", QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.out))
            << c.text;
}
