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
//  - writing the entries back and splitting again keeps the number of
//    entries, their ids and their text; a written-back document splits into
//    entries with exactly the same outer HTML;
//  - adding a note keeps every earlier entry: the document splits into the
//    new entry followed by the old entries; a note that adds nothing leaves
//    the document untouched;
//  - once added, the same note counts as present and is not added again.
#include "core/notes_document.h"
#include "fuzz_support.h"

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

    // Writing back and splitting again. The serializer's output does not
    // always parse back to the same tree: an HTML element that the parser
    // left inside SVG content breaks out of it when read again, and a
    // character that came from a reference (&#13; &#1;) is written as it is
    // and then read like a raw one. So the first round must keep the entries,
    // their ids and their text up to that reading, and a written-back document
    // must then read back exactly.
    const NoteElements entries = parseHtmlContent(document);
    const QStringList before = outerHtmls(entries);
    const QString writtenBack = writeBackEntries(entries);
    const NoteElements reread = parseHtmlContent(writtenBack);
    KESTROVA_FUZZ_CHECK(reread.size() == entries.size(),
                        show(QStringLiteral("split"), before) + u'\n' + show(QStringLiteral("again"), outerHtmls(reread)));
    for (size_t i = 0; i < entries.size(); ++i) {
        KESTROVA_FUZZ_CHECK(entryId(reread[i]) == readAsRaw(entryId(entries[i])), entryId(reread[i]));
        KESTROVA_FUZZ_CHECK(reread[i].textContent() == readAsRaw(entries[i].textContent()),
                            entries[i].outerHtml() + u'\n' + reread[i].outerHtml());
    }
    const QStringList normal = outerHtmls(reread);
    const QStringList again = outerHtmls(parseHtmlContent(writeBackEntries(reread)));
    KESTROVA_FUZZ_CHECK(again == normal, show(QStringLiteral("written back"), normal) + u'\n' + show(QStringLiteral("again"), again));

    // Adding a note.
    QString changed = document;
    const bool added = addNoteEntry(changed, kNow, address, title, note);
    if (!added) {
        KESTROVA_FUZZ_CHECK(changed == document, QStringLiteral("a note that was not added changed the document"));
        return 0;
    }
    const QString entry = buildNoteEntry(kNow, address, title, note);
    KESTROVA_FUZZ_CHECK(changed == entry + document, QStringLiteral("the entry was not put in front"));
    const NoteElements after = parseHtmlContent(changed);
    KESTROVA_FUZZ_CHECK(!after.empty() && entryId(after.front()) == noteEntryId(kNow, address),
                        show(QStringLiteral("after"), outerHtmls(after)));
    const QStringList kept = outerHtmls(after).mid(1);
    KESTROVA_FUZZ_CHECK(kept == before, show(QStringLiteral("before"), before) + u'\n' + show(QStringLiteral("kept"), kept));

    QString twice = changed;
    KESTROVA_FUZZ_CHECK(!addNoteEntry(twice, kNow, address, title, note), QStringLiteral("the same note was added twice"));
    return 0;
}
