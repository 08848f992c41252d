// The contexts of a note's quotes kept in its entry: written with the entry,
// read back by either reader of the document alike, matched to the quote
// lines, and invisible to what the entry's link, title and comment say.
#include "core/notes/note_quotes.h"
#include "core/notes/notes_document.h"
#include "core/notes/own_form_reader.h"
#include "core/notes/quote_contexts.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(QuoteContexts, TravelWithTheEntryAndLeaveItsFieldsAsTheyWere)
{
    const std::vector<QuoteSelector> contexts = {
        {q("der \"schnelle\" Fuchs & <Co>"), q("Vorher: "), q(" danach\u00a0mehr"), 120},
        {q("zweites Zitat"), QString(), q(" – Ende"), 7},
    };
    const QString note = q("Meinung\n> der \"schnelle\" Fuchs & <Co>\n> zweites Zitat\n> drittes ohne");
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 0));
    const NewNoteEntry made = makeNoteEntry(noteEntryId(now, q("https://example.org/")), now,
                                            q("https://example.org/"), q("Titel"), note,
                                            quoteContextsValue(contextsForNote(contexts, note)));
    const NewNoteEntry plain = makeNoteEntry(noteEntryId(now, q("https://example.org/")), now,
                                             q("https://example.org/"), q("Titel"), note);
    // The entry's fields are those of the same note without contexts.
    EXPECT_EQ(made.entry.comment, plain.entry.comment);
    EXPECT_EQ(made.entry.title, plain.entry.title);
    EXPECT_EQ(made.entry.address, plain.entry.address);
    EXPECT_EQ(made.commentKey, plain.commentKey);

    // Both readers read the same entry, contexts and all.
    const QString document = made.text + u'\n' + plain.text;
    const std::optional<NoteEntryList> own = readOwnNotesDocument(document);
    ASSERT_TRUE(own.has_value());
    const NoteEntryList parsed = splitNotesDocumentWithParser(document);
    ASSERT_EQ(own->size(), 2u);
    EXPECT_EQ(own->front(), parsed.front());
    EXPECT_EQ(own->front(), made.entry);
    EXPECT_EQ(writeBackNoteEntries(*own), writeBackNoteEntries(parsed));

    const std::vector<QuoteSelector> read = quoteSelectorsOf(own->front());
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].exact, contexts[i].exact);
        EXPECT_EQ(read[i].prefix, contexts[i].prefix);
        EXPECT_EQ(read[i].suffix, contexts[i].suffix);
        EXPECT_EQ(read[i].position, contexts[i].position);
    }
    // A quote without a kept context, and an entry from before contexts.
    EXPECT_EQ(read[2].exact, q("drittes ohne"));
    EXPECT_EQ(read[2].position, -1);
    EXPECT_EQ(quoteSelectorsOf(own->back()).size(), 3u);
    EXPECT_TRUE(quoteSelectorsOf(own->back()).front().prefix.isEmpty());
}

TEST(QuoteContexts, AValueOfTheWrongShapeGivesNoContexts)
{
    for (const char* value : {"", "{}", "[1, \"x\"]", "[{\"quote\": 3}]", "nicht json", "[{\"before\": \"a\"}]"})
        EXPECT_TRUE(quoteContextsOfValue(q(value)).empty()) << value;
    const std::vector<QuoteSelector> odd =
        quoteContextsOfValue(q("[{\"quote\": \"a\", \"before\": 5, \"position\": -3}, {\"quote\": \"b\", \"position\": 1e40}]"));
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_TRUE(odd[0].prefix.isEmpty());
    EXPECT_EQ(odd[0].position, -1);
    EXPECT_EQ(odd[1].position, -1);
}
