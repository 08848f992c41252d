/*
 * Checks the search over notes in two ways: through plain functions that fold a query into words
 * and test or mark a text, and through a live search that follows a source of entries. The source
 * changes its list between an announcing and a confirming signal, and the search must keep its
 * rows and count in step while the query stays set. Small lists are read right after setQuery,
 * whereas a list beyond the inline limit is answered later by a worker, so that test has to wait
 * for the change signal.
 */
#include "core/notes/note_search.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace kestrova;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

NoteEntry entry(const char* title, const char* address, const char* comment, const char* date = "14.03.2024")
{
    NoteEntry e;
    e.title = q(title);
    e.address = q(address);
    e.comment = q(comment);
    e.date = q(date);
    e.id = e.date + QStringLiteral(".09.00.00.") + QString::number(e.address.size());
    // Comes last because it is built from the fields above. The two-argument arg fills both places
    // in one pass, so a "%1" in a title would not be replaced.
    e.setHtml(QStringLiteral("<div id=\"%1\">%2</div>").arg(e.id, e.title + e.address + e.comment));
    return e;
}

// A source whose list the test edits directly, announcing each change.
class ListSource : public NoteEntrySource {
public:
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
    // The signals must enclose the change, with the same position and count in both. more must not
    // be the list itself, as a range insert may not read from the container it changes.
    void insert(int at, const NoteEntryList& more)
    {
        Q_EMIT entriesAboutToBeInserted(at, int(more.size()));
        list.insert(list.begin() + at, more.begin(), more.end());
        Q_EMIT entriesInserted(at, int(more.size()));
    }
    // Rows at to at + count - 1 must exist; nothing checks the range.
    void remove(int at, int count)
    {
        Q_EMIT entriesAboutToBeRemoved(at, count);
        list.erase(list.begin() + at, list.begin() + at + count);
        Q_EMIT entriesRemoved(at, count);
    }
    void reset(NoteEntryList fresh)
    {
        Q_EMIT entriesAboutToBeReset();
        list = std::move(fresh);
        Q_EMIT entriesReset();
    }
};

// Asks row by row, so rows must not be larger than the source's list.
std::vector<int> matchingRows(const NoteSearch& search, int rows)
{
    std::vector<int> out;
    for (int r = 0; r < rows; ++r) {
        if (search.matches(r))
            out.push_back(r);
    }
    return out;
}

} // namespace

TEST(NoteSearch, MatchingRules)
{
    const NoteEntry koeln = entry("\"Köln am Rhein\"", "https://example.org/dom", "Viele GRÜSSE vom Dom");
    const NoteEntry gruesse = entry("\"Brief\"", "https://example.org/brief", "Herzliche Grüße, Ihr Team");
    const NoteEntry cafe = entry("\"Café\"", "https://example.org/kaffee", "ﬁne Auswahl – Ελλάδα, 東京", "01.02.2023");
    // The live search holds its texts in a form of its own: the same rules.
    ListSource source;
    // Filled before the search exists and without any signal, so the search has to pick up the
    // entries already there when it is built.
    source.list = {koeln, gruesse, cafe};
    NoteSearch search(&source);
    const struct {
        const char* query;
        std::vector<bool> expected;   // koeln, gruesse, cafe
    } cases[] = {
        {"", {true, true, true}},                        // no words: everything
        {"   ", {true, true, true}},
        {"köln", {true, false, false}},
        {"KÖLN", {true, false, false}},                   // case
        {"koln", {true, false, false}},                   // diacritics ignored
        {"grüsse", {true, true, false}},                  // ß folds to ss
        {"GRÜSSE", {true, true, false}},
        {"grusse", {true, true, false}},
        {"cafe", {false, false, true}},
        {"fine", {false, false, true}},                   // ligature decomposes
        {"dom rhein", {true, false, false}},              // several words, any fields
        {"dom brief", {false, false, false}},             // every word must occur
        {"kaffee", {false, false, true}},                 // a word in the address only
        {"example.org/brief", {false, true, false}},
        {"01.02.2023", {false, false, true}},              // the date
        {"nirgends", {false, false, false}},              // no match
        {"ΕΛΛΆΔΑ", {false, false, true}},                 // beyond Latin: case and accents too
        {"λαδ", {false, false, true}},
        {"京", {false, false, true}},
        {"– 東", {false, false, true}},
        {"京都", {false, false, false}},
    };
    // Each query runs through noteMatches and through the live search, which must agree. The live
    // results are read without waiting, so three entries have to be answered within setQuery.
    for (const auto& c : cases) {
        const QStringList words = searchWords(q(c.query));
        const std::vector<bool> got{noteMatches(koeln, words), noteMatches(gruesse, words), noteMatches(cafe, words)};
        EXPECT_EQ(got, c.expected) << "query: " << c.query;
        search.setQuery(q(c.query));
        const std::vector<bool> live{search.matches(0), search.matches(1), search.matches(2)};
        EXPECT_EQ(live, c.expected) << "live query: " << c.query;
    }
}

TEST(NoteSearch, MatchRangesPointIntoTheOriginalText)
{
    const QString text = q("Grüße aus Ko\u0308ln, KÖLN");
    const auto ranges = matchRanges(text, searchWords(q("grusse köln")));
    // Ranges come in the order of the text, not of the query: "grusse" matches once and "köln"
    // twice.
    ASSERT_EQ(ranges.size(), 3u);
    // A range is a start and an end just past the match, counted in the original text. "Grüße" is
    // 0 to 5 although its folded form has six letters, and the second match is 10 to 15 because
    // its umlaut is an o with a combining mark.
    EXPECT_EQ(text.mid(ranges[0].first, ranges[0].second - ranges[0].first), q("Grüße"));
    EXPECT_EQ(text.mid(ranges[1].first, ranges[1].second - ranges[1].first), q("Ko\u0308ln"));
    EXPECT_EQ(text.mid(ranges[2].first, ranges[2].second - ranges[2].first), q("KÖLN"));
    EXPECT_TRUE(matchRanges(text, {}).empty());
    // Part of a folded character: the whole character is marked.
    const auto part = matchRanges(q("Straße"), searchWords(q("s")));
    // The S at 0 is one range. ß at 4 folds to two s, but both hits fall on the same character and
    // give the single range 4 to 5.
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[1], std::make_pair(4, 5));
}

TEST(NoteSearch, FollowsTheSourceAndKeepsTheQuery)
{
    ListSource source;
    source.list = {entry("\"A\"", "http://a.example/", "Köln"), entry("\"B\"", "http://b.example/", "Bonn")};
    NoteSearch search(&source);
    // With no query set yet, both entries count as matches.
    EXPECT_EQ(search.matchCount(), 2);
    search.setQuery(QStringLiteral("koln"));
    EXPECT_EQ(matchingRows(search, 2), std::vector<int>{0});
    EXPECT_EQ(search.matchCount(), 1);

    // The list is now C, D, A, B, so the old match A moves from row 0 to row 2 and C joins it at
    // row 0.
    source.insert(0, {entry("\"C\"", "http://c.example/", "nach Köln"), entry("\"D\"", "http://d.example/", "x")});
    EXPECT_EQ(matchingRows(search, 4), (std::vector<int>{0, 2}));
    EXPECT_EQ(search.matchCount(), 2);

    source.remove(1, 2);   // D and A
    EXPECT_EQ(matchingRows(search, 2), std::vector<int>{0});
    EXPECT_EQ(search.matchCount(), 1);

    // Created only now, so that signals from the earlier steps are not counted; a reset must
    // report once.
    QSignalSpy reset(&search, &NoteSearch::resultsChanged);
    // E matches by its address alone, which also shows that the query outlived the reset.
    source.reset({entry("\"E\"", "http://koln.example/", "y"), entry("\"F\"", "http://f.example/", "z")});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(matchingRows(search, 2), std::vector<int>{0});

    search.setQuery(QString());
    EXPECT_FALSE(search.isActive());
    EXPECT_EQ(matchingRows(search, 2), (std::vector<int>{0, 1}));
}

TEST(NoteSearch, LongListsAreAnsweredByAWorkerAndOnlyTheNewestQueryCounts)
{
    ListSource source;
    NoteEntryList many;
    // Just beyond the limit for answers given at once. Odd rows hold "Köln", so n / 2 rows match,
    // whether n is even or odd.
    const int n = NoteSearch::kInlineLimit + 100;
    for (int i = 0; i < n; ++i)
        many.push_back(entry(i % 2 ? "\"Köln\"" : "\"Bonn\"", "http://x.example/", "c"));
    source.list = many;
    NoteSearch search(&source);
    QSignalSpy answered(&search, &NoteSearch::resultsChanged);
    search.setQuery(QStringLiteral("bonn"));
    search.setQuery(QStringLiteral("koln"));   // supersedes "bonn"
    // No event loop has run since setQuery, so no answer can have arrived. Until it does, row 1
    // counts as no match although it holds "Köln".
    EXPECT_TRUE(search.isPending());
    EXPECT_FALSE(search.matches(1));
    ASSERT_TRUE(answered.wait(10000));
    EXPECT_FALSE(search.isPending());
    EXPECT_EQ(search.matchCount(), n / 2);
    EXPECT_TRUE(search.matches(1));
    EXPECT_FALSE(search.matches(0));
    // Two queries but one signal: the result for "bonn" must never be announced.
    EXPECT_EQ(answered.size(), 1);
}
