/*
 * Checks the fast reader of notes documents against the full HTML parser. Documents are put
 * together either by buildNoteEntry or by hand from the pieces that entry() and plain() take, then
 * read along both paths and compared as entries and as written-back text. The fast reader answers
 * with an optional: a value means it took the document and has to match the parser exactly, no
 * value means the parser must do the work. Later tests pin the field values, change strings after
 * the list and the document are gone, and repeat the comparison with comment keys on 4,500
 * entries.
 */
#include "core/notes/own_form_reader.h"

#include "core/notes/notes_document.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The one-digit hour, minute and second make the zero padding in ids visible: ids built from this
// moment begin with 14.03.2024.09.05.07.
const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 5, 7));

// Converts to UTF-8 std::string so that a failed comparison prints readable text.
std::string s(QStringView text)
{
    return text.toString().toStdString();
}

// An entry in the written-back form with the given pieces as they stand in
// the source.
QString entry(const QString& id, const QString& href, const QString& afterLink, const QString& title,
              const QString& comment)
{
    // Nothing is escaped here, so a case controls the exact source text. The href fills both the
    // attribute and the link text. Passing all pieces in one arg() call replaces the markers in a
    // single pass, so a %1 inside a piece would stay as it is.
    return QStringLiteral("<div id=\"%1\"><a href=\"%2\">%2</a>%3<div id=\"pgtit\">%4</div>"
                          "<div id=\"comment\">%5</div></div>")
        .arg(id, href, afterLink, title, comment);
}

// Varies the comment alone. The date in brackets after the link agrees with the date at the start
// of the id, so cases built on this say nothing about which of the two is preferred.
QString plain(const QString& comment)
{
    return entry(QStringLiteral("02.01.2024.10.00.00.1"), QStringLiteral("h"), QStringLiteral(" (02.01.2024)"),
                 QStringLiteral("\"t\""), comment);
}

// Lists the raw markup beside the fields read from it, so a failure shows whether the two readers
// differ in the text they kept or in how they took it apart.
std::string describe(const NoteEntryList& list)
{
    std::string out;
    for (const NoteEntry& e : list)
        out += s(QStringLiteral("[html=%1 id=%2 date=%3 address=%4 title=%5 comment=%6]\n")
                     .arg(e.html(), e.id, e.date, e.address, e.title, e.comment));
    return out;
}

} // namespace

// Every document is split as the parser splits it; the reader of our own form takes the
// documents in our own form (and reads them exactly as the parser does) and
// leaves every other one to the parser.
TEST(OwnFormReader, AgreesWithTheParserAndKnowsItsLimits)
{
    // The address, the title and the note each carry characters that need references in HTML. The
    // note also has real line breaks, a typed <BR /> and a break at its end.
    const QString built = buildNoteEntry(kNow, QStringLiteral("https://x.org/?a=1&b=\"2\"&c=<3>"),
                                         QStringLiteral("<T> & \"U\" \u00a0"),
                                         QStringLiteral("Zeile 1 <b> & \"x\"\nZeile 2<BR />Zeile 3\n"));
    // An entry without a title, one day later, so that the pair also covers the optional part.
    const QString built2 = buildNoteEntry(kNow.addDays(1), QStringLiteral("https://example.org"), std::nullopt,
                                          QStringLiteral("zweite"));
    // What a document looks like after it has been parsed and serialized once. The table feeds
    // this through the same step again, since the fast reader has to accept its form after
    // repeated saves too.
    const QString writtenBack = writeBackEntries(parseHtmlContent(built + built2));
    // The own flag says whether the fast reader must accept the document. It is checked in both
    // directions: refusing a listed form would lose the fast path unnoticed, accepting a foreign
    // one could give entries the parser reads differently. For the cut cases, an entry ends in two
    // closing tags of six characters each, so chopped(6) leaves the outer div open and chopped(12)
    // the comment div as well.
    struct Case {
        const char* what;
        QString document;
        bool own;
    } cases[] = {
        {"empty", QString(), true},
        {"start document", QStringLiteral(" "), true},
        {"only text", QStringLiteral("Text & mehr > weniger"), true},
        {"entries as saves add them", built + built2 + QStringLiteral(" "), true},
        {"written back", writtenBack, true},
        {"written back twice", writeBackEntries(parseHtmlContent(writtenBack)), true},
        {"white space and text before and between", QStringLiteral(" \n\t") + plain(QStringLiteral("a"))
             + QStringLiteral("zwischen &amp & ") + plain(QStringLiteral("b")) + QStringLiteral("\n"), true},
        {"text before the first entry", QStringLiteral("vorher") + plain(QStringLiteral("a")), true},
        {"references in every part",
         entry(QStringLiteral("a&amp;b&quot;&lt;&gt;&nbsp;"), QStringLiteral("x?a=1&amp;b=&lt;&quot;&gt;&nbsp;"),
               QStringLiteral(" (&lt;1&gt;&amp;&quot;&nbsp;)"), QStringLiteral("&quot;T&quot;&nbsp;&lt;&gt;&amp;"),
               QStringLiteral("&lt;b&gt; &amp; &quot;q&quot;&nbsp;<br>&nbsp;")),
         true},
        {"raw characters the serializer spells as references",
         entry(QStringLiteral("a<b>\u00a0"), QStringLiteral("h>\u00a0"), QStringLiteral(" (x>y)"),
               QStringLiteral("\"t\" > \u00a0"), QStringLiteral("1 > 0\u00a0")),
         true},
        {"line breaks, tabs, form feeds, surrogate pairs",
         plain(QStringLiteral(" <br>a\t\f<br><br>\U0001F600 \U0010FFFD<br>")), true},
        {"empty parts", entry(QString(), QString(), QString(), QString(), QString()), true},
        {"date from the id", entry(QStringLiteral("14.03.2024.09.05.07.3"), QStringLiteral("h"), QStringLiteral("ohne"),
                                   QStringLiteral("t"), QStringLiteral("c")),
         true},
        {"no date anywhere", entry(QStringLiteral("14.03.2024"), QStringLiteral("h"), QStringLiteral(" (a(b))"),
                                   QStringLiteral("t"), QStringLiteral("c")),
         true},
        {"date after white space, with spaces inside",
         entry(QStringLiteral("1"), QStringLiteral("h"), QStringLiteral("\n\t\f ( 01.02.2003 ) danach"),
               QStringLiteral("t"), QStringLiteral("c")),
         true},
        {"id with other digits", entry(QStringLiteral("1.2.3.4"), QStringLiteral("h"), QString(), QStringLiteral("t"),
                                       QStringLiteral("c")),
         true},

        {"upper case", QStringLiteral("<DIV ID=\"x\">y</DIV>"), false},
        {"another attribute",
         QStringLiteral("<div id=\"x\" class=\"k\"><a href=\"h\">h</a><div id=\"pgtit\">t</div><div id=\"comment\">c</div></div>"),
         false},
        {"repeated attribute",
         QStringLiteral("<div id=\"x\" id=\"y\"><a href=\"h\">h</a><div id=\"pgtit\">t</div><div id=\"comment\">c</div></div>"),
         false},
        {"single quotes",
         QStringLiteral("<div id='x'><a href=\"h\">h</a><div id=\"pgtit\">t</div><div id=\"comment\">c</div></div>"), false},
        {"line break spelled otherwise", plain(QStringLiteral("a<br/>b")), false},
        {"other markup in a comment", plain(QStringLiteral("a<b>b</b>")), false},
        {"nested div in a comment", plain(QStringLiteral("<div>x</div>")), false},
        {"markup between entries", plain(QStringLiteral("a")) + QStringLiteral("<!--x-->") + plain(QStringLiteral("b")),
         false},
        {"doctype first", QStringLiteral("<!DOCTYPE html>") + plain(QStringLiteral("a")), false},
        {"a lone '<' in text between", plain(QStringLiteral("a")) + QStringLiteral(" a < b"), false},
        {"numeric reference", plain(QStringLiteral("&#60;b&#x3e;")), false},
        {"reference without semicolon", plain(QStringLiteral("&amp b")), false},
        {"other named reference", plain(QStringLiteral("&copy;")), false},
        {"bare ampersand", plain(QStringLiteral("a & b")), false},
        {"NUL", plain(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), false},
        {"carriage return", plain(QStringLiteral("a\r\nb")), false},
        {"control character", plain(QStringLiteral("a\x01" "b")), false},
        {"C1 control character", plain(QStringLiteral("a\u0085b")), false},
        {"non-character", plain(QStringLiteral("a\ufdd0b")), false},
        {"non-character of another plane", plain(QStringLiteral("a\U0001FFFFb")), false},
        {"lone surrogate", plain(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")), false},
        {"NUL in an attribute", entry(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("h"),
                                      QString(), QStringLiteral("t"), QStringLiteral("c")),
         false},
        {"cut short", plain(QStringLiteral("a")).chopped(6), false},
        {"unclosed at the end", plain(QStringLiteral("a")).chopped(12), false},
        {"missing link",
         QStringLiteral("<div id=\"x\"><div id=\"pgtit\">t</div><div id=\"comment\">c</div></div>"), false},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message of this round, as all cases share the same
        // checks.
        SCOPED_TRACE(c.what);
        const std::optional<NoteEntryList> own = readOwnNotesDocument(c.document);
        const NoteEntryList parsed = splitNotesDocumentWithParser(c.document);
        // A document without entries still has to give a value, holding an empty list. No value
        // means only that the document was refused.
        EXPECT_EQ(own.has_value(), c.own) << s(c.document);
        // The general entry point must give the parser's result whether or not the fast reader
        // took the document, so this runs for refused cases too.
        EXPECT_EQ(splitNotesDocument(c.document), parsed);
        if (!own)
            continue;
        EXPECT_EQ(*own, parsed) << "fast:\n" << describe(*own) << "parser:\n" << describe(parsed);
        // Equal fields are not enough: a save writes the entries back, so the text made from the
        // fast reader's entries must also equal the text made by way of the parsed document.
        EXPECT_EQ(s(writeBackNoteEntries(*own)), s(writeBackEntries(parseHtmlContent(c.document))));
    }
}

// What the fields of an entry read as, once, for the entry form that saves
// write; both paths gave the same above.
TEST(OwnFormReader, FieldsOfASavedEntry)
{
    // The space after the entry stands outside its markup and must not show up in any field below.
    const QString doc = buildNoteEntry(kNow, QStringLiteral("https://x.org/?a=1&b=<2>"), QStringLiteral("\"T\" & U"),
                                       QStringLiteral(" erste\nzweite & <b> ")) + QStringLiteral(" ");
    const std::optional<NoteEntryList> own = readOwnNotesDocument(doc);
    ASSERT_TRUE(own);
    ASSERT_EQ(own->size(), 1u);
    const NoteEntry& e = own->front();
    // The expected markup is the serialized form. Inside the href only the ampersand becomes a
    // reference and <2> stays raw, while in the link text the angle brackets are spelled as
    // references too. The line break of the note has become a space followed by <br>.
    EXPECT_EQ(s(e.html()), s(QStringLiteral("<div id=\"14.03.2024.09.05.07.24\"><a href=\"https://x.org/?a=1&amp;b=<2>\">"
                                          "https://x.org/?a=1&amp;b=&lt;2&gt;</a> (14.03.2024)<div id=\"pgtit\">\"\"T\" "
                                          "&amp; U\"</div><div id=\"comment\"> erste <br>zweite &amp; &lt;b&gt; "
                                          "</div></div>")));
    EXPECT_EQ(s(e.id), "14.03.2024.09.05.07.24");
    EXPECT_EQ(s(e.date), "14.03.2024");
    EXPECT_EQ(s(e.address), "https://x.org/?a=1&b=<2>");
    // The title is stored inside a pair of quotation marks of its own, so a title that begins with
    // one reads back with two.
    EXPECT_EQ(s(e.title), "\"\"T\" & U\"");
    // The <br> itself adds nothing to the text. The space stored before it separates the two
    // words, and the spaces at both ends are trimmed.
    EXPECT_EQ(s(e.comment), "erste zweite & <b>");
}

// The strings of an entry stay valid when the list and the document are
// gone, and changing one, shared or left alone, changes no other.
TEST(OwnFormReader, EntriesOutliveTheirDocumentAndChangeIndependently)
{
    // Declared outside the block so that they live on after the list and the document they were
    // taken from.
    NoteEntry kept;
    QString title;
    QString comment;
    {
        QString doc = buildNoteEntry(kNow, QStringLiteral("https://a.org"), QStringLiteral("A"),
                                     QStringLiteral("Notiz")) + u'\n'
            + buildNoteEntry(kNow, QStringLiteral("https://b.org"), QStringLiteral("B"), QStringLiteral("zwei"));
        std::optional<NoteEntryList> own = readOwnNotesDocument(doc);
        ASSERT_TRUE(own);
        ASSERT_EQ(own->size(), 2u);
        // Copies a whole entry from the second place and, below, single strings from the first, so
        // that both ways of taking something out of the list are covered.
        kept = (*own)[1];
        title = (*own)[0].title;
        comment = (*own)[0].comment;
        // Overwrites the source text while the copies exist. A string that still pointed into the
        // document would now read as a run of x.
        doc.fill(u'x');
    }
    // Shared with a copy.
    const NoteEntry copy = kept;
    // Three kinds of change: adding at the end, adding at the front, and growing by 5,000
    // characters, far beyond the room a short string would have. The copy taken before must keep
    // its old values through each.
    kept.id += QStringLiteral("-neu");
    kept.title.prepend(u'>');
    kept.comment.append(QString(5000, u'y'));
    EXPECT_EQ(s(copy.id), "14.03.2024.09.05.07.13");
    EXPECT_EQ(s(copy.address), "https://b.org");
    EXPECT_EQ(s(copy.title), "\"B\"");
    EXPECT_EQ(s(copy.comment), "zwei");
    EXPECT_EQ(s(kept.id), "14.03.2024.09.05.07.13-neu");
    EXPECT_EQ(s(kept.title), ">\"B\"");
    EXPECT_EQ(kept.comment, QStringLiteral("zwei") + QString(5000, u'y'));
    // Fields of the changed entry that were not touched must also hold, in case the strings of one
    // entry share memory.
    EXPECT_EQ(s(kept.address), "https://b.org");
    EXPECT_EQ(s(kept.date), "14.03.2024");

    // The last strings of an entry, changed in place one after the other.
    comment.append(QStringLiteral("!"));
    title.prepend(QStringLiteral("<<"));
    title.append(QStringLiteral(">>"));
    EXPECT_EQ(s(title), "<<\"A\">>");
    EXPECT_EQ(s(comment), "Notiz!");
    // Drops one string of the entry while another from the same entry goes on growing. The title
    // must not depend on the comment being alive; it ends up with 100 + 7 + 100 characters.
    comment = QString();
    title.append(QString(100, u'z'));
    title.prepend(QString(100, u'z'));
    EXPECT_EQ(title, QString(100, u'z') + QStringLiteral("<<\"A\">>") + QString(100, u'z'));

    // Every text ends in NUL, as Qt's own strings do.
    for (const QString* t : {&copy.id, &copy.address, &copy.date, &copy.title, &copy.comment})
        EXPECT_EQ(t->utf16()[t->size()], u'\0') << s(*t);
}

// Reading a long list with the comment keys (as the notes store reads a
// file): it reads as the parser reads it, with every comment key as
// entryCommentKeyHash gives it, and the entries outlive the document.
TEST(OwnFormReader, LongListWithKeysReadsAsTheParserReads)
{
    QString doc;
    // The variations run in cycles of 2, 3, 4 and 5, so a combination recurs only after 60
    // entries. Entry 0, for example, has a note of two lines, the address without a query, a title
    // with references and loose text behind it. The moments are one second apart, which keeps the
    // ids distinct.
    for (int i = 0; i < 4500; ++i) {
        // Fields with and without character references, comments of one and
        // of several lines, and one that the serializer rewrites ('>').
        const QString note = i % 3 == 0 ? QStringLiteral("Zeile %1\nzweite & dritte").arg(i)
            : i % 3 == 1                ? QStringLiteral("  Notiz %1  ").arg(i)
                                        : QStringLiteral("a > b %1").arg(i);
        doc += buildNoteEntry(kNow.addSecs(i), i % 2 ? QStringLiteral("https://a.org/?x=1&y=2") : QStringLiteral("https://b.org"),
                              i % 4 ? QStringLiteral("Titel %1").arg(i) : QStringLiteral("<T> & %1").arg(i), note);
        doc += i % 5 ? QStringLiteral("\n") : QStringLiteral(" zwischen ");
    }
    const NoteEntryList parsed = splitNotesDocumentWithParser(doc);
    ASSERT_EQ(parsed.size(), 4500u);
    std::optional<OwnNotesDocument> own;
    {
        // Built from pointer and length to force a copy of the characters. A plain copy of doc
        // would share its data at first.
        QString copy(doc.constData(), doc.size());
        own = readOwnNotesDocumentWithKeys(copy);
        copy.fill(u'x'); // changes the document's own copy only: the entries keep theirs
    }
    ASSERT_TRUE(own);
    ASSERT_EQ(own->entries.size(), parsed.size());
    // The hashes are a list of their own, matched to the entries by position, so the sizes have to
    // agree before the loop indexes both.
    ASSERT_EQ(own->commentKeyHashes.size(), parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // ASSERT stops at the first difference, which keeps one fault from printing thousands of
        // entries.
        ASSERT_EQ(own->entries[i], parsed[i]) << i << describe({own->entries[i], parsed[i]});
        ASSERT_EQ(own->commentKeyHashes[i], entryCommentKeyHash(parsed[i])) << i;
    }
    // A copied string changed on its own changes no other.
    NoteEntry first = own->entries[0];
    first.setHtml(first.html().toString() + u'!');
    first.comment.prepend(u'>');
    EXPECT_EQ(own->entries[0], parsed[0]);
    EXPECT_EQ(first.html(), parsed[0].html().toString() + u'!');
    // Releases the whole list with its keys; the string changed above must still be readable on
    // the next line.
    own.reset();
    EXPECT_EQ(first.comment, u'>' + parsed[0].comment);
}
