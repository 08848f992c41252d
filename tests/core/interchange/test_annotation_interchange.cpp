// Notes out and in: CSV, the W3C Web Annotation form written and read back,
// and Hypothesis's JSON read as its API documents it.
#include "core/interchange/annotation_import.h"
#include "core/interchange/csv_export.h"
#include "core/interchange/w3c_annotations.h"
#include "core/notes/notes_document.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {
// Builds the markup of one entry and splits it again as a document of its own, so the tests start
// from an entry as it is read back rather than from hand-set fields. front() needs the split to
// yield at least one entry.
NoteEntry entryAt(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                  const QString& note)
{
    return splitNotesDocument(buildNoteEntry(now, address, title, note)).front();
}

const QDateTime kNow(QDate(2026, 12, 24), QTime(9, 5, 7));
} // namespace

TEST(AnnotationInterchange, W3cExportReadsBackToTheSameNotes)
{
    // The first entry carries characters that are special in markup, and two quoted lines with a
    // remark and a hashtag between them. The second has no title, and its text looks like markup.
    const NoteEntryList entries = {
        entryAt(kNow, QStringLiteral("https://a.example/x?y=1"), QStringLiteral("Title & <b>\"x\""),
                QStringLiteral("> a quoted passage\nmy remark #Reise\n> a second quote")),
        entryAt(kNow.addDays(-1), QStringLiteral("https://b.example/"), std::nullopt,
                QStringLiteral("<script>alert(1)</script> stays text")),
    };
    // The tag goes on a copy and occurs nowhere in the second note's text, so it can come back
    // only through the annotation's own tags. #Reise in the first note travels inside the text.
    NoteEntryList tagged = entries;
    tagged[1].tags = {QStringLiteral("Arbeit")};
    const std::vector<NoteRecord> out = noteRecordsOf(tagged);
    // The whole round trip: entries become records, records become W3C JSON, and the JSON becomes
    // records again. The loop below compares the two record lists row by row.
    const AnnotationImport in = readAnnotations(notesAsW3c(out, QStringLiteral("test")));
    ASSERT_TRUE(in.error.isEmpty()) << in.error.toStdString();
    EXPECT_EQ(in.skipped, 0);
    // The loop indexes in.notes by the positions of out, so a difference in length has to end the
    // test here.
    ASSERT_EQ(in.notes.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(in.notes[i].address, out[i].address);
        EXPECT_EQ(in.notes[i].title, out[i].title);
        EXPECT_EQ(in.notes[i].created, out[i].created);
        EXPECT_EQ(in.notes[i].tags, out[i].tags);
        // Comparing the number of quotes is enough here, since their wording is part of the text
        // compared next.
        ASSERT_EQ(in.notes[i].quotes.size(), out[i].quotes.size());
        // The text already holds its quotes and hashtags: nothing is added
        // twice; the tags it lacks are stored.
        EXPECT_EQ(importedNoteText(in.notes[i]), out[i].text);
        EXPECT_EQ(importedStoredTags(in.notes[i]), tagged[i].tags);
    }
    // The remark between the two quoted lines keeps them apart; they must not be joined into one
    // quote.
    EXPECT_EQ(out[0].quotes.size(), 2u);
    EXPECT_EQ(out[1].title, QString()); // the stand-in "Kein Titel verfügbar" is no title
}

TEST(AnnotationInterchange, HypothesisAnnotationsAsItsApiGivesThem)
{
    // Shaped as Hypothesis's search API answers (GET /api/search): rows of
    // annotations with uri, text, tags, target selectors and document title.
    const QByteArray search = R"({"total": 3, "rows": [
      {"id": "Zx1", "created": "2024-03-14T08:05:07.123456+00:00", "updated": "2024-03-14T08:06:00+00:00",
       "user": "acct:reader@hypothes.is", "uri": "https://example.org/article", "text": "Good point\n\nsee *this*",
       "tags": ["rust book", "Ownership"], "group": "__world__", "permissions": {"read": ["group:__world__"]},
       "target": [{"source": "https://example.org/article", "selector": [
          {"type": "RangeSelector", "startContainer": "/div[1]/p[2]", "startOffset": 0, "endContainer": "/div[1]/p[2]", "endOffset": 12},
          {"type": "TextPositionSelector", "start": 120, "end": 132},
          {"type": "TextQuoteSelector", "exact": "ownership is", "prefix": "In Rust, ", "suffix": " a set of rules"}]}],
       "document": {"title": ["The Article"]}, "links": {"html": "https://hypothes.is/a/Zx1"}},
      {"id": "Zx2", "created": "2024-03-15T10:00:00+00:00", "uri": "urn:x-pdf:6a1b", "text": "a PDF", "tags": [],
       "target": [{"source": "urn:x-pdf:6a1b"}], "document": {}},
      {"id": "Zx3", "created": "2024-03-16T10:00:00+00:00", "uri": "https://example.org/page-note", "text": "",
       "tags": [], "target": [{"source": "https://example.org/page-note"}], "document": {"title": ["P"]}}
    ]})";
    const AnnotationImport in = readAnnotations(search);
    ASSERT_TRUE(in.error.isEmpty()) << in.error.toStdString();
    EXPECT_EQ(in.skipped, 2); // the PDF, and the note without text or quote
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(in.notes.size(), 1u);
    const NoteRecord& n = in.notes.front();
    EXPECT_EQ(n.address, QStringLiteral("https://example.org/article"));
    EXPECT_EQ(n.title, QStringLiteral("The Article"));
    // The microseconds .123456 are cut to 123 ms. QDateTime compares instants, so the expectation
    // holds in whatever time zone the test runs.
    EXPECT_EQ(n.created, QDateTime(QDate(2024, 3, 14), QTime(8, 5, 7, 123), Qt::UTC).toLocalTime());
    ASSERT_EQ(n.quotes.size(), 1u);
    // The context around the quote keeps its blanks at the edges: one after "Rust," and one before
    // "a set".
    EXPECT_EQ(n.quotes[0].prefix, QStringLiteral("In Rust, "));
    EXPECT_EQ(n.quotes[0].suffix, QStringLiteral(" a set of rules"));
    // The selector's exact text becomes a "> " line in front of the note's own text, whose blank
    // line and asterisks stay as they were.
    EXPECT_EQ(importedNoteText(n), QStringLiteral("> ownership is\nGood point\n\nsee *this*"));
    // A blank inside a tag becomes a hyphen, so "rust book" is stored as "rust-book"; the capital
    // in "Ownership" is kept.
    EXPECT_EQ(importedStoredTags(n), (QStringList{"rust-book", "Ownership"}));

    // Its export file wraps the same annotations in {"annotations": [...]}.
    QByteArray exported = search;
    // The pattern has to match the opening of the literal above exactly. If it did not, replace
    // would change nothing and the check below would read the search form a second time.
    exported.replace(R"({"total": 3, "rows": [)", R"({"export_date": "2024-04-01", "annotations": [)");
    EXPECT_EQ(readAnnotations(exported).notes.size(), 1u);
}

TEST(AnnotationInterchange, SourcesThatAreNoAnnotations)
{
    // Text that is no JSON, a bare number, an object without annotations and an empty array must
    // each give an error, not a silent empty result.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray("42"), QByteArray("{}"), QByteArray("[]")})
        EXPECT_FALSE(readAnnotations(bad).error.isEmpty()) << bad.toStdString();
    // An annotation of a script address is no note.
    const AnnotationImport js = readAnnotations(
        R"j({"type": "Annotation", "bodyValue": "x", "target": "javascript:alert(1)"})j");
    // An annotation that is refused for its address counts as skipped, as the PDF does in the test
    // above.
    EXPECT_TRUE(js.notes.empty());
    EXPECT_EQ(js.skipped, 1);
    // The shortest W3C form: bodyValue and a target address.
    const AnnotationImport plain = readAnnotations(
        R"([{"@context": "http://www.w3.org/ns/anno.jsonld", "type": "Annotation", "bodyValue": "hi", "target": "https://x.example/"}])");
    ASSERT_EQ(plain.notes.size(), 1u);
    EXPECT_EQ(plain.notes[0].text, QStringLiteral("hi"));
}

TEST(AnnotationInterchange, CsvQuotesWhatNeedsItAndDefusesFormulas)
{
    // created stays unset, which leaves both the created and the date column empty in the expected
    // row.
    NoteRecord r;
    r.id = QStringLiteral("1");
    r.address = QStringLiteral("https://a.example/");
    // A spreadsheet would take a leading "=" for a formula, so an apostrophe goes in front. The
    // quotes inside then force the field into quotes and are doubled.
    r.title = QStringLiteral("=HYPERLINK(\"x\")");
    // The comma, the quotes and the line break each call for a quoted field. The break inside it
    // stays a bare \n, while the rows end in \r\n.
    r.text = QStringLiteral("two, \"quoted\"\nlines");
    r.tags = {QStringLiteral("a"), QStringLiteral("b")};
    const QString csv = notesAsCsv({r});
    EXPECT_EQ(csv, QStringLiteral("id,created,date,address,title,note,quotes,tags\r\n"
                                  "1,,,https://a.example/,\"'=HYPERLINK(\"\"x\"\")\",\"two, \"\"quoted\"\"\nlines\",,#a #b\r\n"));
}
