// Taking the page's present wording into a note's quote: the quote line and
// its context change through the store's edit, the note keeps its id, its
// other lines and quotes, and its earlier wording goes to its history.
#include "core/config/settings.h"
#include "core/notes/note_wording.h"
#include "core/notes/quote_contexts.h"
#include "core/notes/quote_rewording.h"
#include "core/store/notes_store.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

Settings testSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

const QDateTime kTaken(QDate(2026, 12, 1), QTime(8, 0));
const QDateTime kLater(QDate(2027, 1, 2), QTime(9, 0));

// A store holding one note of `note` with `contexts` kept for its quotes.
void addNote(NotesStore& store, const QString& note, const std::vector<QuoteSelector>& contexts)
{
    ASSERT_TRUE(store.addEntry(kTaken, q("https://s.example/seite"), q("Seite"), note,
                               quoteContextsValue(contextsForNote(contexts, note))));
}

} // namespace

TEST(QuoteRewording, ThePageWordingReplacesOneQuoteAsAnEditOfTheSameNote)
{
    NotesStore store(testSettings());
    const QString note = q("Meinung\n> alte Worte hier\n> zweites Zitat\n> alte Worte hier\nEnde");
    addNote(store, note, {{q("alte Worte hier"), q("vor "), q(" nach"), 10}, {q("zweites Zitat"), q("A "), q(" B"), 90},
                          {q("alte Worte hier"), q("dort "), q(" hin"), 300}});
    const NoteEntry before = store.entries().front();

    // The second of two equal quotes, in the page's words: blanks and line
    // breaks of the page collapse as in a quote taken anew.
    const QuoteSelector page{q("neue\n Worte   hier"), q("dort "), q(" hin"), 310};
    const std::optional<QuoteRewording> taken = withPageWording(before, 2, page);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->note, q("Meinung\n> alte Worte hier\n> zweites Zitat\n> neue Worte hier\nEnde"));
    ASSERT_TRUE(store.editEntryAt(0, kLater, std::nullopt, taken->note, taken->contexts));

    const NoteEntry& after = store.entries().front();
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.address, before.address);
    EXPECT_EQ(after.edited, q("02.01.2027"));
    const std::vector<QuoteSelector> quotes = quoteSelectorsOf(after);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[0].exact, q("alte Worte hier"));
    EXPECT_EQ(quotes[0].position, 10);
    EXPECT_EQ(quotes[1].prefix, q("A "));
    EXPECT_EQ(quotes[2].exact, q("neue Worte hier"));
    EXPECT_EQ(quotes[2].prefix, q("dort "));
    EXPECT_EQ(quotes[2].suffix, q(" hin"));
    EXPECT_EQ(quotes[2].position, 310);
    ASSERT_EQ(store.historyAt(0).size(), 1u);
    EXPECT_EQ(store.historyAt(0).front().note, note);

    // The same once more changes nothing; a new context alone is an edit.
    EXPECT_FALSE(store.editEntryAt(0, kLater, std::nullopt, taken->note, taken->contexts));
    std::vector<QuoteSelector> moved = taken->contexts;
    moved.back().position = 400;
    EXPECT_TRUE(store.editEntryAt(0, kLater, std::nullopt, taken->note, moved));
    EXPECT_EQ(quoteSelectorsOf(store.entries().front())[2].position, 400);
}

TEST(QuoteRewording, AQuoteWithoutContextGetsThePagesAndNoneIsMadeUpForOthers)
{
    NotesStore store(testSettings());
    addNote(store, q("> eins\n>\n> zwei alt"), {});
    const NoteEntry entry = store.entries().front();
    const std::string long_(1200, 'x');
    struct Case {
        int quote;
        QString page;
        std::optional<QString> note; // nullopt: nothing to take
    } cases[] = {
        {1, q("zwei neu"), q("> eins\n>\n> zwei neu")}, // the empty quote line is no quote
        {0, q("<br>eins"), q("> < br>eins\n>\n> zwei alt")},
        {0, QString::fromStdString(long_), q("> ") + QString(999, u'x') + q("…\n>\n> zwei alt")},
        {2, q("drei"), std::nullopt},
        {-1, q("eins"), std::nullopt},
        {0, q(" \n "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        const std::optional<QuoteRewording> taken = withPageWording(entry, c.quote, {c.page, q("P"), q("S"), 5});
        ASSERT_EQ(taken.has_value(), c.note.has_value());
        if (!taken)
            continue;
        EXPECT_EQ(taken->note, *c.note);
        // Only the quote taken keeps a context: the other had none.
        ASSERT_EQ(taken->contexts.size(), 1u);
        EXPECT_EQ(taken->contexts.front().prefix, q("P"));
        EXPECT_TRUE(c.note->contains(q("> ") + taken->contexts.front().exact));
    }
}
