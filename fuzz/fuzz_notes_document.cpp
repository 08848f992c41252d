// The notes list document on arbitrary texts: splitting into entries,
// writing back, and adding a note.
//
// Input: fields separated by the byte 0xFF (never part of UTF-8):
//   document, note, address[, title]
// The document, address and title are read as UTF-8 (malformed bytes become
// U+FFFD). A note field that starts with 0xFE is read as UTF-16 code units
// instead, so that notes with lone surrogates and every control character
// occur. Without a title field the browser reported no title.
//
// Checks beyond "no crash, no undefined behaviour, no leak":
//  - writing the entries of any document back and splitting again keeps the
//    number of entries and their ids;
//  - a document in written-back form (the entries of a split joined by line
//    feeds) splits, is written back and splits again into entries with
//    exactly the same outer HTML;
//  - adding a note (as a notes store does) to a document in written-back
//    form keeps every earlier
//    entry: it splits into the new entry followed by the old ones, unchanged;
//  - a note that adds nothing leaves any document untouched, and a note once
//    added to any document counts as present and is not added again;
//  - whenever the reader of our own form takes a document (the input, its
//    written-back form, either with a note added), its entries equal the
//    parser's in every field, with the comment keys entryCommentKeyHash
//    gives, and write back to the same text; splitNotesDocument always
//    equals the parser's split;
//  - the entry the builder hands over with a new entry's text is the one the
//    parser reads from that text, and its comment key is that entry's.
//
// Why not more for any document: HTML serialization does not always read
// back as the same tree, and a text put in front of a document can change
// how the rest of it parses. An HTML element that the parser left inside SVG
// content breaks out of it when read again (and the text after it may then
// be moved in front of a table); the text of a plaintext element swallows
// its own end tags; a comment that came from "<?...>" may hold "-->"; a
// character that came from a reference (&#13; &#1;) is written as it is and
// read like a raw one; a frameset or a noscript element at the start of a
// document parses differently once an entry stands in front of it.
#include "core/notes/notes_document.h"
#include "core/notes/own_form_reader.h"
#include "core/store/notes_store.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 5, 7));

QStringList outerHtmls(const NoteElements& entries)
{
    QStringList list;
    for (const HtmlElement& e : entries)
        list << e.outerHtml();
    return list;
}

// What the parser makes of text that stands raw in a document: line ends
// become line feeds; control characters other than white space and the
// non-characters become U+FFFD.
QString readAsRaw(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const uint c = points[i];
        if (c == '\r') {
            out += u'\n';
            if (i + 1 < points.size() && points[i + 1] == '\n')
                ++i;
        } else if ((c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)
                   || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) {
            out += QChar(0xFFFD);
        } else {
            const char32_t point = c;
            out += QString::fromUcs4(&point, 1);
        }
    }
    return out;
}

QString show(const QString& label, const QStringList& list)
{
    return label + QStringLiteral(" (%1):\n").arg(list.size()) + list.join(QStringLiteral("\n---\n"));
}

QString showEntries(const QString& label, const NoteEntryList& list)
{
    QStringList lines;
    for (const NoteEntry& e : list)
        lines << QStringLiteral("html=%1\nid=%2\ndate=%3\naddress=%4\ntitle=%5\ncomment=%6")
                     .arg(e.html(), e.id, e.date, e.address, e.title, e.comment);
    return show(label, lines);
}

// Adds `note` to `document` as a store does: in front, unless it is empty or
// present already.
bool addNoteEntry(QString& document, const QDateTime& now, const QString& address, const std::optional<QString>& title,
                  const QString& note)
{
    NotesStore store{Settings()};
    store.adoptDocument(document);
    if (!store.addEntry(now, address, title, note))
        return false;
    document = store.document();
    return true;
}

// The id a store gives the note added to `document`: the id of the rule,
// made unique among the ids of the entries there.
QString idAddedTo(const QString& document, const QString& address)
{
    const NoteEntryList present = splitNotesDocumentWithParser(document);
    return uniqueEntryId(noteEntryId(kNow, address), [&](const QString& candidate) {
        return std::any_of(present.begin(), present.end(), [&](const NoteEntry& e) { return e.id == candidate; });
    });
}

// The reader of our own form reads every document it takes exactly as the
// parser does.
void checkOwnReader(const QString& text)
{
    const NoteEntryList parsed = splitNotesDocumentWithParser(text);
    const std::optional<OwnNotesDocument> own = readOwnNotesDocumentWithKeys(text);
    if (own) {
        KESTROVA_FUZZ_CHECK(own->entries == parsed, QStringLiteral("document:\n") + text + u'\n'
                                                        + showEntries(QStringLiteral("own form"), own->entries) + u'\n'
                                                        + showEntries(QStringLiteral("parser"), parsed));
        KESTROVA_FUZZ_CHECK(writeBackNoteEntries(own->entries) == writeBackEntries(parseHtmlContent(text)),
                            QStringLiteral("document:\n") + text);
        KESTROVA_FUZZ_CHECK(own->commentKeyHashes.size() == parsed.size(), QStringLiteral("document:\n") + text);
        for (std::size_t i = 0; i < parsed.size() && i < own->commentKeyHashes.size(); ++i)
            KESTROVA_FUZZ_CHECK(own->commentKeyHashes[i] == entryCommentKeyHash(parsed[i]),
                                QStringLiteral("comment key of entry %1, document:\n").arg(i) + text);
    }
    KESTROVA_FUZZ_CHECK(readOwnNotesDocument(text).has_value() == own.has_value(), QStringLiteral("document:\n") + text);
    KESTROVA_FUZZ_CHECK(splitNotesDocument(text) == parsed, QStringLiteral("document:\n") + text);
}

// The builder's entry is the one its text reads as.
void checkBuiltEntry(const QString& address, const std::optional<QString>& title, const QString& note)
{
    const NewNoteEntry made = makeNoteEntry(kNow, address, title, note);
    const NoteEntryList parsed = splitNotesDocumentWithParser(made.text);
    KESTROVA_FUZZ_CHECK(parsed.size() == 1 && made.entry == parsed.front(),
                        QStringLiteral("text:\n") + made.text + u'\n'
                            + showEntries(QStringLiteral("built"), {made.entry}) + u'\n'
                            + showEntries(QStringLiteral("parser"), parsed));
    if (parsed.size() == 1)
        KESTROVA_FUZZ_CHECK(entryCommentKey(parsed.front()) == made.commentKey, QStringLiteral("text:\n") + made.text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FieldReader fields(data, size, '\xff');
    const QString document = QString::fromUtf8(bytes(fields.nextOrEmpty()));
    const std::string_view noteField = fields.nextOrEmpty();
    const QString note = !noteField.empty() && noteField.front() == '\xfe' ? utf16Units(noteField.substr(1))
                                                                            : QString::fromUtf8(bytes(noteField));
    const QString address = QString::fromUtf8(bytes(fields.nextOrEmpty()));
    std::optional<QString> title;
    if (const auto titleField = fields.next())
        title = QString::fromUtf8(bytes(*titleField));

    // Any document: the entries and their ids survive writing back.
    const NoteElements entries = parseHtmlContent(document);
    const QString writtenBack = writeBackEntries(entries);
    const NoteElements reread = parseHtmlContent(writtenBack);
    KESTROVA_FUZZ_CHECK(reread.size() == entries.size(),
                        show(QStringLiteral("split"), outerHtmls(entries)) + u'\n'
                            + show(QStringLiteral("again"), outerHtmls(reread)));
    for (size_t i = 0; i < entries.size(); ++i)
        KESTROVA_FUZZ_CHECK(entryId(reread[i]) == readAsRaw(entryId(entries[i])), entryId(reread[i]));

    checkOwnReader(document);
    checkOwnReader(writtenBack);

    // A document in written-back form reads back exactly.
    const QStringList before = outerHtmls(reread);
    if (!writtenBack.contains(QLatin1String("<plaintext"))) {
        const QStringList again = outerHtmls(parseHtmlContent(writeBackEntries(reread)));
        KESTROVA_FUZZ_CHECK(again == before, show(QStringLiteral("written back"), before) + u'\n'
                                                 + show(QStringLiteral("again"), again));
    }

    checkBuiltEntry(address, title, note);

    // Adding a note to a document in written-back form keeps its entries.
    const QString id = idAddedTo(writtenBack, address);
    const QString entry = buildNoteEntry(id, kNow, address, title, note);
    QString changed = writtenBack;
    if (addNoteEntry(changed, kNow, address, title, note)) {
        KESTROVA_FUZZ_CHECK(changed == entry + writtenBack, QStringLiteral("the entry was not put in front"));
        checkOwnReader(changed);
        checkOwnReader(entry + u'\n' + writtenBack + u' ');
        const QStringList after = outerHtmls(parseHtmlContent(changed));
        KESTROVA_FUZZ_CHECK(!after.isEmpty() && after.mid(1) == before,
                            show(QStringLiteral("before"), before) + u'\n' + show(QStringLiteral("after"), after));
        KESTROVA_FUZZ_CHECK(entryId(parseHtmlContent(changed).front()) == id, after.front());
    } else {
        KESTROVA_FUZZ_CHECK(changed == writtenBack, QStringLiteral("a note that was not added changed the document"));
    }

    // Adding to any document: in front or not at all, and never twice.
    changed = document;
    if (addNoteEntry(changed, kNow, address, title, note)) {
        KESTROVA_FUZZ_CHECK(changed == buildNoteEntry(idAddedTo(document, address), kNow, address, title, note) + document,
                            QStringLiteral("the entry was not put in front"));
        QString twice = changed;
        KESTROVA_FUZZ_CHECK(!addNoteEntry(twice, kNow, address, title, note),
                            QStringLiteral("the same note was added twice"));
    } else {
        KESTROVA_FUZZ_CHECK(changed == document, QStringLiteral("a note that was not added changed the document"));
    }
    return 0;
}
