/*
 * Checks how a note becomes HTML entry text, how that text is split back into entries, and how a
 * store adds, finds and removes them. Most tests make a round trip: they build or hand-write a
 * document, parse it, and compare fields, ids or the text written back. The helpers that add and
 * look up notes load a fresh store from a string on each call, so the document text is all that
 * passes from one step to the next. Several tests compare the parser's result with that of another
 * route, which must agree with it.
 */
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"

#include "core/store/notes_store.h"
#include "support/debug_log_capture.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestrova;

namespace {

// 14 March 2024, 09:05:07, as the clock reading of every save below.
const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 5, 7));

// The last part of an entry id is the length of its address, so ids made from this address and
// kNow end in .26.
const QString kAddress = QStringLiteral("https://example.org/quelle"); // 26 letters

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

std::string s(QStringView text)
{
    return text.toString().toStdString();
}

// Whether a store that holds `document` counts `note` as present (the rule
// that keeps a note from being added twice).
bool noteIsPresent(const QString& document, const QString& note)
{
    // The lookup gets the note alone, without an address, so it asks about the whole document and
    // not about one page.
    NotesStore store{Settings()};
    store.adoptDocument(document);
    return store.containsNote(note);
}

// Adds `note` to `document` as a store does: in front, unless it is empty or
// present already.
bool addNoteEntry(QString& document, const QDateTime& now, const QString& address, const std::optional<QString>& title,
                  const QString& note)
{
    // A new store for each call means that a duplicate can be recognised from the document text
    // alone, not from anything remembered since an earlier add.
    NotesStore store{Settings()};
    store.adoptDocument(document);
    // On refusal the caller's document stays as it was.
    if (!store.addEntry(now, address, title, note))
        return false;
    document = store.document();
    return true;
}

// Puts the comment in as raw markup, without the builder's escaping, so tests can give entities
// and elements as a file might hold them. Passing both values to one arg() call fills %1 and %2 in
// a single pass, so a percent sign in the id is not taken for a placeholder.
QString entryWithComment(const QString& id, const QString& comment)
{
    return QStringLiteral("<div id=\"%1\"><a href=\"h\">h</a> (01.01.2024)<div id=\"pgtit\">\"t\"</div>"
                          "<div id=\"comment\">%2</div></div>")
        .arg(id, comment);
}

} // namespace

// ---- Building --------------------------------------------------------------

TEST(NoteEntry, ExampleEntryIsWrittenPieceByPiece)
{
    const QString address = QStringLiteral("https://example.org/quelle1"); // 27
    // The address has 27 characters, hence the .27 at the end of the id. The line feed in the note
    // turns into a blank followed by <br>.
    EXPECT_EQ(s(buildNoteEntry(kNow, address, QStringLiteral("Startseite"), QStringLiteral("Gute Quelle\nsiehe unten"))),
              "<div id=\"14.03.2024.09.05.07.27\"><a href=\"https://example.org/quelle1\">https://example.org/quelle1</a>"
              " (14.03.2024)<div id=\"pgtit\">\"Startseite\"</div><div id=\"comment\">Gute Quelle <br>siehe unten</div></div>");
}

TEST(NoteEntry, IdAndDateDigits)
{
    const QDateTime early(QDate(2025, 1, 5), QTime(0, 8, 9));
    // Day, month and time parts are padded to two digits, but the address length is not padded: 13
    // here, and 0 for the null address below.
    EXPECT_EQ(s(noteEntryId(early, QStringLiteral("https://a.b/c"))), "05.01.2025.00.08.09.13");
    EXPECT_EQ(s(noteEntryId(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), QString())), "31.12.2024.23.59.59.0");
    // UTF-16 code units of the unescaped address: ä is one, the emoji two; & counts once.
    EXPECT_EQ(s(noteEntryId(kNow, q("https://\xc3\xa4.de/\xf0\x9f\x98\x80?a&b"))), "14.03.2024.09.05.07.19");

    const QString entry = buildNoteEntry(early, QString(), QStringLiteral("T"), QStringLiteral("n"));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("<div id=\"05.01.2025.00.08.09.0\"><a href=\"\"></a> (05.01.2025)")))
        << s(entry);
}

TEST(NoteEntry, TitleVariants)
{
    // Cuts out the title element by searching for the starts of the title and comment divs. This
    // relies on the builder writing the title directly before the comment.
    auto titlePiece = [](const std::optional<QString>& title) {
        const QString e = buildNoteEntry(kNow, kAddress, title, QStringLiteral("n"));
        const qsizetype from = e.indexOf(QStringLiteral("<div id=\"pgtit\">"));
        const qsizetype to = e.indexOf(QStringLiteral("<div id=\"comment\">"));
        return s(e.mid(from, to - from));
    };
    // No title and an empty title are different: nullopt gets the fallback wording, a null QString
    // gives an empty pair of quotes.
    EXPECT_EQ(titlePiece(std::nullopt), "<div id=\"pgtit\">\"Kein Titel verf\xc3\xbc" "gbar\"</div>");
    EXPECT_EQ(titlePiece(QString()), "<div id=\"pgtit\">\"\"</div>");
    EXPECT_EQ(titlePiece(QStringLiteral("A & <B> \"C\" &amp;")),
              "<div id=\"pgtit\">\"A &amp; &lt;B&gt; &quot;C&quot; &amp;amp;\"</div>");
}

TEST(NoteEntry, SpecialCharactersReadBackUnchanged)
{
    const QString address = QStringLiteral("https://x.org/?a=1&b=\"2\"<3>");
    const QString title = QStringLiteral("A & <B> \"C\" &amp;");
    const QString note = q("<b>fett</b> & mehr &amp; \"zitiert\"\xc2\xa0\xc3\xa4");
    const NoteElements entries = parseHtmlContent(buildNoteEntry(kNow, address, title, note));
    ASSERT_EQ(entries.size(), 1u);
    const NoteEntry f = noteEntryOf(entries[0]);
    EXPECT_EQ(f.address, address);
    // The builder puts the title in quotation marks that are part of the element's text, so they
    // come back with it.
    EXPECT_EQ(f.title, QLatin1Char('"') + title + QLatin1Char('"'));
    EXPECT_EQ(f.comment, note);
    EXPECT_EQ(entries[0].firstLink().textContent(), address);
    // Equal text alone would not show that "<b>" stayed text, so the comment element must also
    // have no child elements.
    EXPECT_TRUE(entries[0].firstDivWithId(u"comment").children().empty()) << "note markup became markup";
}

TEST(NoteEntry, CommentMarkup)
{
    // Each line feed becomes " <br>", with a blank in front, while a break spelled out in the note
    // becomes a plain "<br>" whatever its case or slash. A carriage return is kept, and an
    // incomplete "<br" or a longer name such as "<brx>" is escaped like other text.
    struct Case {
        const char* note;
        const char* markup;
    } cases[] = {
        {"Gute Quelle\nsiehe unten", "Gute Quelle <br>siehe unten"},
        {"a\r\nb", "a\r <br>b"},
        {"\n\n", " <br> <br>"},
        {"<i>x</i> & y > z", "&lt;i&gt;x&lt;/i&gt; &amp; y &gt; z"},
        {"&lt;br&gt;", "&amp;lt;br&amp;gt;"},
        // a line break the note spells out stays one
        {"eins<br>zwei", "eins<br>zwei"},
        {"eins<BR/>zwei<br />drei<Br>", "eins<br>zwei<br>drei<br>"},
        {"<br", "&lt;br"},
        {"<brx>", "&lt;brx&gt;"},
        {"\"q\"", "\"q\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(noteCommentMarkup(q(c.note))), c.markup) << c.note;
}

TEST(NoteEntry, LineBreaksReadBackAsOneLine)
{
    const NoteElements entries = parseHtmlContent(
        buildNoteEntry(kNow, kAddress, QStringLiteral("T"), QStringLiteral("Gute Quelle\nsiehe unten<br>Ende\n")));
    ASSERT_EQ(entries.size(), 1u);
    // The line feed leaves its blank between "Quelle" and "siehe", but the spelled-out <br> leaves
    // nothing, so "unten" and "Ende" touch. The blank from the final line feed is trimmed off.
    const QString oneLine = QStringLiteral("Gute Quelle siehe untenEnde");
    EXPECT_EQ(noteEntryOf(entries[0]).comment, oneLine);
    // Starting from the link must lead to the same text as reading the whole entry.
    const LinkComment tap = commentOfLink(entries[0].firstLink());
    EXPECT_EQ(tap.outcome, LinkComment::Outcome::Found);
    EXPECT_EQ(tap.text, oneLine);
}

// The entry the builder hands over with its text is the one the parser
// reads from that text, field for field, and its comment key is the one the
// entry's comment gives: for plain notes, for every character the
// serializer writes as a reference, and for characters the parser changes.
TEST(NoteEntry, BuiltEntryIsTheEntryItsTextReadsAs)
{
    // The title is optional so that a missing one (nullopt) and an empty one ("") are separate
    // cases. Some byte escapes are split into two literals because a following letter such as c
    // would be read as another hex digit.
    struct Case {
        const char* address;
        std::optional<const char*> title;
        const char* note;
    } cases[] = {
        {"https://example.org/quelle", "Startseite", "Gute Quelle\nsiehe unten"},
        {"https://x.org/?a=1&b=\"2\"<3>", "A & <B> \"C\" &amp;", "<b>fett</b> & mehr &amp; \"q\""},
        {"https://a.org/\xc2\xa0x", "\xc2\xa0Titel\xc2\xa0", "\xc2\xa0 vorne und hinten \xc2\xa0"},
        {"", std::nullopt, "  eins<br>zwei<BR />drei\n\n"},
        {"https://a.org", "", "<br"},
        {"https://a.org", "Tab\tund\fSeite", "\t\xf0\x9f\x98\x80 Emoji"},
        {"https://a.org/\r\n", "Wagen\rR\xc2\x85" "cklauf", "Zeile\r\nZeile\x01\x7f"},
        {"https://a.org", "T", "Nicht\xef\xb7\x90zeichen"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> title = c.title ? std::optional<QString>(q(*c.title)) : std::nullopt;
        const NewNoteEntry made = makeNoteEntry(kNow, q(c.address), title, q(c.note));
        EXPECT_EQ(made.text, buildNoteEntry(kNow, q(c.address), title, q(c.note)));
        // The parser's reading is the yardstick. The text has to hold exactly one entry before
        // front() is used on it.
        const NoteEntryList parsed = splitNotesDocumentWithParser(made.text);
        ASSERT_EQ(parsed.size(), 1u) << c.note;
        // On a mismatch the HTML of both entries is printed, since differences in control
        // characters or blanks are hard to tell from the note alone.
        EXPECT_EQ(made.entry, parsed.front()) << c.note << "\n" << s(made.entry.html()) << "\n" << s(parsed.front().html());
        EXPECT_EQ(made.commentKey, entryCommentKey(parsed.front())) << c.note;
        // The key taken from the raw note must equal the key of the parsed entry, even where
        // parsing changes characters. Otherwise a note could fail to match its own stored entry.
        EXPECT_EQ(made.commentKey, noteCommentKey(q(c.note))) << c.note;
    }
    // A lone surrogate, which the parser reads after the trip to UTF-8.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    // The surrogate goes into address, title and note at once, so each field has to show the same
    // replacement as the parsed text.
    const NewNoteEntry made = makeNoteEntry(kNow, lone, lone, lone);
    EXPECT_EQ(made.entry, splitNotesDocumentWithParser(made.text).front());
}

// ---- Adding ----------------------------------------------------------------

TEST(NoteAdding, EmptyNoteAddsNothingOtherNotesGoInFront)
{
    test::DebugLogCapture log;
    // The document starts as a single blank. New entries go in front of it, so it stays at the
    // very end in the comparisons below.
    QString doc = QStringLiteral(" ");
    EXPECT_FALSE(addNoteEntry(doc, kNow, kAddress, QStringLiteral("T"), QString()));
    EXPECT_EQ(doc, QStringLiteral(" "));
    // A refused add must not leave a log line either.
    EXPECT_TRUE(log.lines().isEmpty());

    ASSERT_TRUE(addNoteEntry(doc, kNow, kAddress, QStringLiteral("T"), QStringLiteral("erste")));
    const QString first = buildNoteEntry(kNow, kAddress, QStringLiteral("T"), QStringLiteral("erste"));
    EXPECT_EQ(doc, first + QStringLiteral(" "));
    ASSERT_TRUE(addNoteEntry(doc, kNow, QStringLiteral("b"), std::nullopt, QStringLiteral("zweite")));
    const QString second = buildNoteEntry(kNow, QStringLiteral("b"), std::nullopt, QStringLiteral("zweite"));
    EXPECT_EQ(doc, second + first + QStringLiteral(" "));

    const NoteElements entries = parseHtmlContent(doc);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(noteEntryOf(entries[0]).comment, QStringLiteral("zweite"));
    // The log names each new entry by its id alone, never its remark.
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("New entry: ") + entryId(entries[1]),
                                        QStringLiteral("New entry: ") + entryId(entries[0])}));
}

TEST(NoteAdding, DuplicateMeansAnEntryOfThePageWithExactlyThatComment)
{
    QString doc = QStringLiteral(" ");
    // Title and time are the same for each call, so address and note alone decide whether an add
    // is accepted.
    auto add = [&](const QString& address, const char* note) {
        return addNoteEntry(doc, kNow, address, QStringLiteral("T"), q(note));
    };
    EXPECT_TRUE(add(kAddress, "Gute Quelle"));
    EXPECT_FALSE(add(kAddress, "Gute Quelle"));
    EXPECT_TRUE(add(QStringLiteral("https://other.example/"), "Gute Quelle")) << "another page: a note of its own";
    // Text that only occurs somewhere in the document is no reason to refuse.
    EXPECT_TRUE(add(kAddress, "2024"));
    EXPECT_TRUE(add(kAddress, "a"));
    // One blank is a note, not an empty one: it is accepted here and refused as a duplicate
    // further down.
    EXPECT_TRUE(add(kAddress, " "));
    EXPECT_TRUE(add(kAddress, "Quelle"));
    // The comparison does not trim, so a trailing blank makes a different note, although reading
    // an entry's comment does trim it.
    EXPECT_TRUE(add(kAddress, "Gute Quelle "));
    EXPECT_TRUE(add(kAddress, "gute quelle")) << "case matters";
    EXPECT_FALSE(add(kAddress, " "));
    EXPECT_FALSE(add(kAddress, "2024"));
    // Multi-line notes and notes with markup characters compare as written.
    EXPECT_TRUE(add(kAddress, "zwei\nZeilen"));
    EXPECT_FALSE(add(kAddress, "zwei\nZeilen"));
    // A line feed is stored as " <br>", so this spelling gives the same comment as "zwei\nZeilen".
    // Without the blank, as in the next line, it is a different one.
    EXPECT_FALSE(add(kAddress, "zwei <br>Zeilen")) << "same comment, the line break spelled out";
    EXPECT_TRUE(add(kAddress, "zwei<br>Zeilen"));
    EXPECT_TRUE(add(kAddress, "<b>x</b> & y"));
    EXPECT_FALSE(add(kAddress, "<b>x</b> & y"));
    // Eleven adds above were accepted, and each refused one must have left no entry behind.
    EXPECT_EQ(parseHtmlContent(doc).size(), 11u);
}

// A document as written by the builder, the same document after a write-back
// (which spells U+00A0, quotes, > and line ends its own way) and a document
// that the fast reader cannot take (so it is parsed) must all give the same
// answer.
TEST(NoteAdding, DuplicateTestAgreesAcrossDocumentForms)
{
    const char* notes[] = {
        "einfach",
        "Gute Quelle\nsiehe unten",
        "gesch\xc3\xbctzt\xc2\xa0Leerzeichen",
        "\"zitiert\" & 'so' > < >= &amp; &nbsp; &#65;",
        "Windows\r\nZeilen\rEnde",
        "mit<br>Umbruch<BR/>",
        "steuer\x01zeichen\x7f\xef\xbf\xbe",
        "ebene \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
    };
    // Built from a QChar because q() reads a C string, which would end at the NUL.
    const QString withNul = QStringLiteral("nul") + QChar(0) + QStringLiteral("zeichen");
    QString built = QStringLiteral(" ");
    for (const char* note : notes)
        ASSERT_TRUE(addNoteEntry(built, kNow, kAddress, QStringLiteral("T"), q(note))) << note;
    ASSERT_TRUE(addNoteEntry(built, kNow, kAddress, QStringLiteral("T"), withNul));
    const QString writtenBack = writeBackEntries(parseHtmlContent(built));
    // Guards the test itself: if writing back changed nothing, the second form would repeat the
    // first and prove nothing more.
    ASSERT_NE(writtenBack, built.trimmed());
    // The leading paragraph is no entry and adds no comment, so the expected answers stay the same
    // while the document takes the other reading path.
    const QString parsedOnly = QStringLiteral("<p>kein Eintrag</p>") + writtenBack;

    for (const QString& doc : {built, writtenBack, parsedOnly}) {
        for (const char* note : notes) {
            EXPECT_TRUE(noteIsPresent(doc, q(note))) << note << " in " << s(doc.left(60));
            // A near miss with one more character, to show that whole comments are compared and
            // not their beginnings.
            EXPECT_FALSE(noteIsPresent(doc, q(note) + QLatin1Char('.'))) << note;
        }
        EXPECT_FALSE(noteIsPresent(doc, QStringLiteral("Windows\nZeilen\nEnde"))) << "a carriage return is kept";
        EXPECT_FALSE(noteIsPresent(doc, QStringLiteral("mit\nUmbruch\n"))) << "a line feed adds a blank";
        // A no-break space in the stored note does not match an ordinary blank.
        EXPECT_FALSE(noteIsPresent(doc, q("gesch\xc3\xbctzt Leerzeichen")));
        EXPECT_TRUE(noteIsPresent(doc, withNul));
        EXPECT_TRUE(noteIsPresent(doc, QStringLiteral("nulzeichen"))) << "the parser drops NUL from text";
    }
}

// The same agreement for notes made of random tricky pieces.
TEST(NoteAdding, DuplicateTestAgreesAcrossDocumentFormsForRandomNotes)
{
    // Pieces can also combine when they meet: "\r" followed by "\n" forms a line end that neither
    // makes alone.
    const QString pieces[] = {
        QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("&"), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("\""), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n"),
        QStringLiteral("<br>"), QStringLiteral("<BR/>"), QStringLiteral("&amp;"), QStringLiteral("&lt;br&gt;"),
        QStringLiteral("&#"), QStringLiteral("\u00a0"), QStringLiteral("\u00e4"), QStringLiteral("\u0001"),
        QStringLiteral("\u0085"), QStringLiteral("\ufffe"), QStringLiteral("\U0001F600"), QString(QChar(0)),
        QString(QChar(0xD800)),
    };
    // The seed is fixed and the generator's sequence is set by the C++ standard, so each run tests
    // the same notes and a failure can be repeated.
    std::mt19937 random(20240314);
    auto randomNote = [&] {
        QString note;
        // One to six pieces, so the note has at least one character and is not refused for being
        // empty.
        const int length = 1 + int(random() % 6);
        for (int i = 0; i < length; ++i)
            note += pieces[random() % std::size(pieces)];
        return note;
    };
    QStringList notes;
    QString built = QStringLiteral(" ");
    for (int i = 0; i < 150; ++i) {
        const QString note = randomNote();
        // Random notes can repeat. Those the store refuses are left out, so the list holds just
        // the notes that were really added.
        if (addNoteEntry(built, kNow, kAddress, QStringLiteral("T"), note))
            notes << note;
    }
    const QString writtenBack = writeBackEntries(parseHtmlContent(built));
    const QString parsedOnly = QStringLiteral("<p></p>") + built;
    for (int i = 0; i < 300; ++i) {
        // The accepted notes are probed first, then fresh random ones. At most 150 notes were
        // added, so at least half of the 300 probes are fresh.
        const QString probe = i < notes.size() ? notes[i] : randomNote();
        // The answer for the form with the leading paragraph is the reference for the other two.
        const bool expected = noteIsPresent(parsedOnly, probe);
        // An added note has to be found. A fresh one may or may not be present, so for those just
        // the agreement of the three forms is checked.
        EXPECT_TRUE(i >= notes.size() || expected) << s(probe);
        EXPECT_EQ(noteIsPresent(built, probe), expected) << s(probe);
        EXPECT_EQ(noteIsPresent(writtenBack, probe), expected) << s(probe);
    }
}

TEST(NoteAdding, HandWrittenCommentsCompareAsParsedContent)
{
    // The comment column is markup and the note column is plain text. Entities are decoded before
    // comparing, even "&amp" without its semicolon. A comment with a child element such as <b>
    // matches neither its bare text nor its spelled-out markup, and two blanks do not equal one.
    struct Case {
        const char* comment; // as it stands in the file
        const char* note;
        bool present;
    } cases[] = {
        {"a&nbsp;b", "a\xc2\xa0" "b", true},
        {"&#65;&#x42;&copy;", "AB\xc2\xa9", true},
        {"x &amp y", "x & y", true},
        {"x & y &quot;z&quot;", "x & y \"z\"", true},
        {"eins <br/>zwei", "eins\nzwei", true},
        {"<b>fett</b>", "fett", false},
        {"<b>fett</b>", "<b>fett</b>", false},
        {"  ", " ", false},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        const QString doc = entryWithComment(QStringLiteral("1"), q(c.comment)) + QStringLiteral(" ");
        EXPECT_EQ(noteIsPresent(doc, q(c.note)), c.present) << c.comment << " / " << c.note;
    }
    // Only the entry's own comment element counts, not any text of the document.
    const QString doc = QStringLiteral("<p>Gute Quelle</p><div id=\"x\">Gute Quelle</div>")
        + entryWithComment(QStringLiteral("2"), QStringLiteral("andere"));
    // The same words stand in a paragraph and directly in a div with an id, yet neither is an
    // entry's comment element.
    EXPECT_FALSE(noteIsPresent(doc, QStringLiteral("Gute Quelle")));
    EXPECT_TRUE(noteIsPresent(doc, QStringLiteral("andere")));
}

// ---- Splitting and writing back --------------------------------------------

TEST(NotesSplitting, WhatADocumentSplitsInto)
{
    const QString example = buildNoteEntry(kNow, QStringLiteral("https://example.org/quelle1"),
                                           QStringLiteral("Startseite"), QStringLiteral("Gute Quelle\nsiehe unten"));
    const QString other = entryWithComment(QStringLiteral("02.01.2024.10.00.00.1"), QStringLiteral("zwei"));
    // Each case gives the ids in document order and the text expected from writing the entries
    // back. That text can differ from the input, because unclosed elements are closed, attribute
    // values get quotes and tag names become lower case.
    struct Case {
        QString document;
        QStringList ids;
        QString writtenBack;
    } cases[] = {
        {QString(), {}, QString()},
        {QStringLiteral(" "), {}, QString()},
        {QStringLiteral("Nur Text, <b>kein</b> Eintrag"), {}, QString()},
        {example, {QStringLiteral("14.03.2024.09.05.07.27")}, example},
        {example + other + QStringLiteral(" "), {QStringLiteral("14.03.2024.09.05.07.27"), QStringLiteral("02.01.2024.10.00.00.1")},
         example + u'\n' + other},
        // top-level text and other elements between entries are dropped
        {QStringLiteral("vorher<p>absatz</p>") + other + QStringLiteral("mitte<span>s</span><div>ohne id</div>") + other
             + QStringLiteral("<!--c-->"),
         {QStringLiteral("02.01.2024.10.00.00.1"), QStringLiteral("02.01.2024.10.00.00.1")},
         other + u'\n' + other},
        // nested divs belong to their entry; an empty id still marks an entry
        {QStringLiteral("<div id=\"a\"><div id=\"b\"><div id=\"c\">x</div></div></div><div id=\"\">y</div>"),
         {QStringLiteral("a"), QString()},
         QStringLiteral("<div id=\"a\"><div id=\"b\"><div id=\"c\">x</div></div></div>\n<div id=\"\">y</div>")},
        // malformed: an unclosed entry swallows the next; a div inside a span is no entry
        {QStringLiteral("<div id=\"a\"><a href=x>l<div id=\"b\">z"), {QStringLiteral("a")},
         QStringLiteral("<div id=\"a\"><a href=\"x\">l<div id=\"b\">z</div></a></div>")},
        {QStringLiteral("<span><div id=\"a\">x</div></span>"), {}, QString()},
        // after the end of body, content still lands in body
        {QStringLiteral("</body></html><div id=\"spaet\">x</div>"), {QStringLiteral("spaet")},
         QStringLiteral("<div id=\"spaet\">x</div>")},
        {QStringLiteral("<DIV ID=\"gross\">x</DIV>"), {QStringLiteral("gross")}, QStringLiteral("<div id=\"gross\">x</div>")},
        // a frameset document has no body at all
        {QStringLiteral("<frameset><frame></frameset><div id=\"a\">x</div>"), {}, QString()},
    };
    for (const Case& c : cases) {
        const NoteElements entries = parseHtmlContent(c.document);
        QStringList ids;
        for (const HtmlElement& e : entries)
            ids << entryId(e);
        // Ids are compared as a list, so two entries with the same id must both appear.
        EXPECT_EQ(ids, c.ids) << s(c.document);
        // Entries are joined by one line feed with none after the last, and no entries at all give
        // an empty text.
        EXPECT_EQ(s(writeBackEntries(entries)), s(c.writtenBack)) << s(c.document);
    }
}

TEST(NotesSplitting, WriteBackIsStable)
{
    QString doc = QStringLiteral(" ");
    addNoteEntry(doc, kNow, QStringLiteral("https://x.org/?a=1&b=\"2\""), QStringLiteral("<T> & \"U\""),
                 q("n\xc2\xa0\"1\" > 0\r\nzwei"));
    addNoteEntry(doc, kNow, kAddress, std::nullopt, QStringLiteral("zweite"));
    // The first pass may change the spelling of the text. What is required is that a second pass
    // over its result changes nothing more.
    const QString once = writeBackEntries(parseHtmlContent(doc));
    EXPECT_EQ(writeBackEntries(parseHtmlContent(once)), once);
    const NoteElements a = parseHtmlContent(doc);
    const NoteElements b = parseHtmlContent(once);
    // The results of the two adds above are not looked at, so this count is what shows that both
    // went in. It also protects the indexing in the loop.
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Text content must survive in full, including the no-break space and the carriage return
        // of the first note.
        EXPECT_EQ(a[i].textContent(), b[i].textContent());
        EXPECT_EQ(noteEntryOf(a[i]).address, noteEntryOf(b[i]).address);
    }
}

TEST(NoteEntry, UniqueIdGetsTheFirstFreeSuffixOnItsLastPart)
{
    const QString id = QStringLiteral("14.03.2024.09.05.07.26");
    // Counting starts at -2, because the entry without a suffix is the first. An id that merely
    // begins the same way, ending in .2 and not .26, does not make the id taken.
    const struct {
        QStringList taken;
        const char* expected;
    } cases[] = {
        {{}, "14.03.2024.09.05.07.26"},
        {{QStringLiteral("14.03.2024.09.05.07.2")}, "14.03.2024.09.05.07.26"},
        {{id}, "14.03.2024.09.05.07.26-2"},
        {{id, id + QStringLiteral("-2")}, "14.03.2024.09.05.07.26-3"},
        {{id, id + QStringLiteral("-3")}, "14.03.2024.09.05.07.26-2"}, // a gap is filled
    };
    for (const auto& c : cases) {
        // The function learns what is taken through the callback alone, so the test can answer
        // from a plain list without a store.
        const QString unique = uniqueEntryId(id, [&](const QString& candidate) { return c.taken.contains(candidate); });
        EXPECT_EQ(s(unique), c.expected) << s(c.taken.join(u' '));
        // The suffix is joined with a dash, not a dot, so an id still splits into seven parts.
        EXPECT_EQ(unique.split(u'.').size(), 7);
    }
    // The id written into the entry, and the date read back from it.
    const NoteEntryList entries = splitNotesDocument(
        buildNoteEntry(id + QStringLiteral("-2"), kNow, kAddress, QStringLiteral("T"), QStringLiteral("n")));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(s(entries[0].id), "14.03.2024.09.05.07.26-2");
    // The suffix must not disturb the date.
    EXPECT_EQ(s(entries[0].date), "14.03.2024");
}

// ---- Removing --------------------------------------------------------------

TEST(NotesRemoving, ByIdRemovesAllTwinsByIdentityOnlyOne)
{
    // Twin ids as files from before unique ids hold them (oldest last).
    NotesStore store{Settings()};
    // The id that the builder would derive for this address, passed explicitly to two entries so
    // that both carry it. The entry for "kurz" has a shorter address, and its id ends in .4
    // instead.
    const QString twin = noteEntryId(kNow, kAddress);
    store.adoptDocument(buildNoteEntry(kNow, QStringLiteral("kurz"), QStringLiteral("T"), QStringLiteral("drei"))
                        + buildNoteEntry(twin, kNow, kAddress, QStringLiteral("T"), QStringLiteral("zwei"))
                        + buildNoteEntry(twin, kNow, kAddress, QStringLiteral("T"), QStringLiteral("eins")));
    // Newest first: index 0 is "drei", and 1 and 2 are the twins. This list is the yardstick for
    // the removals in all three stores.
    const NoteEntryList all = store.entries();
    ASSERT_EQ(all.size(), 3u);
    const QString twinId = all[1].id;
    ASSERT_EQ(all[2].id, twinId);
    EXPECT_EQ(splitNotesDocument(store.document()), all);

    NotesStore none{Settings()};
    none.adoptDocument(store.document());
    // An unknown id removes nothing, reports 0 and leaves the entries as they were.
    EXPECT_EQ(none.removeEntriesWithId(QStringLiteral("nix")), 0);
    EXPECT_EQ(none.entries(), all);

    NotesStore one{Settings()};
    one.adoptDocument(store.document());
    // Removing by position takes the oldest twin and must leave the one at index 1, although their
    // ids are equal.
    ASSERT_TRUE(one.removeEntryAt(2));
    // The entries written back; the removed one waits in the trash, kept
    // beside them.
    EXPECT_EQ(readNotesDocumentData(one.document()).body.view().toString(), all[0].html().toString() + u'\n' + all[1].html().toString());
    // The document also carries the trash now, and the parser must not read the removed entry as a
    // live one.
    EXPECT_EQ(splitNotesDocumentWithParser(one.document()), (NoteEntryList{all[0], all[1]}));

    // By id both twins go at once, and the return value is the number removed.
    EXPECT_EQ(store.removeEntriesWithId(twinId), 2);
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0], all[0]);
    // Just the body is compared, since the whole document also holds the data kept beside the
    // entries.
    EXPECT_EQ(readNotesDocumentData(store.document()).body.view().toString(), all[0].html());
    // Both removed twins are kept in the trash, even though they share an id.
    EXPECT_EQ(store.kept().trash.size(), 2u);
}

TEST(NotesRemoving, TextOutsideEntriesIsGoneAfterARemoval)
{
    NotesStore store{Settings()};
    store.adoptDocument(QStringLiteral("Nur Text<p>und</p>") + entryWithComment(QStringLiteral("x"), QStringLiteral("c")));
    EXPECT_EQ(store.removeEntriesWithId(QStringLiteral("x")), 1);
    // A removal writes the document anew from its entries, so the loose text and the paragraph are
    // lost with it. With no entry left, the body is empty.
    EXPECT_EQ(readNotesDocumentData(store.document()).body.view().toString(), QString());
    // The removed entry must not come back when the document is split again.
    EXPECT_TRUE(splitNotesDocumentWithParser(store.document()).empty());
}

// ---- Reading ---------------------------------------------------------------

TEST(NotesReading, LinkTapOutcomes)
{
    // One top-level element for each outcome: a link outside any div, a div with two comments, one
    // without a comment, one whose comment sits inside a span, and one whose link sits in an inner
    // div.
    const QString doc = QStringLiteral(
        "<a id=\"frei\" href=\"f\">ohne div</a>"
        "<div id=\"1\"><a href=\"h\">l</a><div id=\"comment\">\n  Kommentar\xa0</div><div id=\"comment\">zweiter</div></div>"
        "<div id=\"2\"><a href=\"h\">l</a><div id=\"pgtit\">t</div></div>"
        "<div id=\"3\"><p><a href=\"h\">tief</a></p><span><div id=\"comment\">nicht direkt</div></span></div>"
        "<div id=\"4\"><div><a href=\"h\">innen</a></div><div id=\"comment\">aussen</div></div>");
    const auto document = HtmlDocument::parse(doc);
    const HtmlElement body = document->body();
    auto tap = [&](const HtmlElement& link) { return commentOfLink(link); };

    const std::vector<HtmlElement> top = body.children();
    // Stops the test if the parser arranged the markup differently, since the indexes below depend
    // on these five elements.
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(tap(top[0]).outcome, LinkComment::Outcome::NoEnclosingDiv);

    const LinkComment found = tap(top[1].firstLink());
    EXPECT_EQ(found.outcome, LinkComment::Outcome::Found);
    // The first of the two comment divs wins, and the blanks around its text are trimmed, the
    // no-break space included.
    EXPECT_EQ(found.text, QStringLiteral("Kommentar"));

    EXPECT_EQ(tap(top[2].firstLink()).outcome, LinkComment::Outcome::NoCommentDiv);
    // The paragraph around the link does not matter, because the search goes up to the nearest
    // div. From there the comment must be a direct child, and here a span lies between.
    EXPECT_EQ(tap(top[3].firstLink()).outcome, LinkComment::Outcome::NoCommentDiv) << "only element children count";
    EXPECT_EQ(tap(top[4].firstLink()).outcome, LinkComment::Outcome::NoCommentDiv) << "the nearest div is the inner one";
}

TEST(NotesReading, PostFieldsAndFallbacks)
{
    const NoteElements entries = parseHtmlContent(QStringLiteral(
        "<div id=\"1\"><span><div id=\"comment\"> tief </div></span><a name=\"x\">ohne href</a><a href=\"h2\">b</a>"
        "<div id=\"pgtit\">  \"Titel\"  </div><div id=\"pgtit\">zweiter</div></div>"
        "<div id=\"2\">leer</div>"
        "<div>ohne id</div><div id=\"3\"><a href=\"\">x</a></div>"));
    // The div without an id is left out, so four top-level divs give three entries.
    ASSERT_EQ(entries.size(), 3u);
    const NoteEntry first = noteEntryOf(entries[0]);
    // The second link has an address, but the search stops at the first one and falls back to the
    // fixed text.
    EXPECT_EQ(first.address, kNoHrefText) << "the first a has no href";
    // The blanks outside the quotation marks are trimmed and the marks stay. The second title div
    // is ignored.
    EXPECT_EQ(first.title, QStringLiteral("\"Titel\""));
    // Here the comment is found although it lies inside a span, unlike the lookup from a link,
    // which accepts direct children alone.
    EXPECT_EQ(first.comment, QStringLiteral("tief"));

    const NoteEntry empty = noteEntryOf(entries[1]);
    EXPECT_EQ(s(empty.address), "kein href gefunden");
    EXPECT_EQ(s(empty.title), "kein pgtit gefunden");
    EXPECT_EQ(s(empty.comment), "kein comment gefunden");

    // An href that is present but empty gives an empty address, not the fallback text for a
    // missing one.
    EXPECT_EQ(noteEntryOf(entries[2]).address, QString());
    EXPECT_TRUE(noteEntryOf(entries[2]).address.isEmpty());

    // An element without an id counts as having the empty id.
    const HtmlElement anonymous = HtmlDocument::parse(QStringLiteral("<div>x</div>"))->body().children()[0];
    EXPECT_EQ(entryId(anonymous), QString());
}
