/*
 * Converts between the HTML text of a notes document and its entries, and makes new entries.
 * Reading tries a direct reader first and falls back to the HTML parser when that gives no result.
 * makeNoteEntry normally fills an entry without parsing, so its fields must agree with what
 * noteEntryOf would read from the text it wrote. Writing back joins the entries' HTML with line
 * feeds, either from parsed elements or from the strings kept in the entries.
 */
#include "core/notes/notes_document.h"

#include "core/notes/note_comment.h"
#include "core/notes/own_form_reader.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <string>

namespace kestrova {

namespace {

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

QString entryDate(const QDate& d)
{
    return twoDigits(d.day()) + u'.' + twoDigits(d.month()) + u'.' + QString::number(d.year());
}

// `&` first, then `<`, `>` and `"`.
QString escapeAddressOrTitle(const QString& s)
{
    QString out;
    out.reserve(s.size() + 16);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The text the comment element written for `note` reads as: line break
// tags the note spells out are gone, and each line feed reads as a blank.
QString commentText(const QString& note)
{
    static const QRegularExpression lineBreakTag(QStringLiteral("<br(?: ?/)?>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString text = note;
    // Must agree with the text the parser would find in the comment element, since makeNoteEntry
    // uses this in its place.
    text.remove(lineBreakTag);
    text.replace(u'\n', u' ');
    return text;
}

HtmlElement commentChildOf(const HtmlElement& div)
{
    // Looks at direct children only; a comment deeper in the tree does not count, and without one
    // the result is a null element.
    for (const HtmlElement& c : div.children()) {
        if (c.hasLocalName(u"div") && c.attribute(u"id") == QStringLiteral("comment"))
            return c;
    }
    return {};
}

QString trimmedTextOr(const HtmlElement& e, const QString& fallback)
{
    return e ? e.textContent().trimmed() : fallback;
}

// Text as the HTML serializer writes it, back to the characters.
QString unescapeSerializedText(QStringView text)
{
    QString s = text.toString();
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    // Resolved last, so "&amp;lt;" gives "&lt;" and is not resolved twice.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The date an entry shows: the text in parentheses right after its link, or
// else the first three parts of its id (dd.MM.yyyy).
QString dateOfEntry(const HtmlElement& entry)
{
    const HtmlElement link = entry.firstLink();
    // Only a link directly in the entry will do, as the text behind a nested one belongs to
    // another element.
    if (link && link.parentElement() == entry) {
        const QString inner = entry.innerHtml();
        const QString linkHtml = link.outerHtml();
        const qsizetype at = inner.indexOf(linkHtml);
        if (at >= 0) {
            QStringView after = QStringView(inner).sliced(at + linkHtml.size());
            // Cuts at the next tag, so parentheses in the title or comment are not taken: what is
            // left, such as " (05.03.2024)", is captured as "05.03.2024".
            const qsizetype nextTag = after.indexOf(u'<');
            if (nextTag >= 0)
                after = after.first(nextTag);
            static const QRegularExpression inParentheses(QStringLiteral(R"(^\s*\(([^()]*)\))"));
            const QRegularExpressionMatch m = inParentheses.match(unescapeSerializedText(after));
            if (m.hasMatch())
                return m.captured(1).trimmed();
        }
    }
    // Needs a dot after the year: "05.03.2024.14.07.09.23" gives "05.03.2024", while an id of
    // another shape gives an empty date.
    static const QRegularExpression dateInId(QStringLiteral(R"(^(\d{2}\.\d{2}\.\d+)\.)"));
    const QRegularExpressionMatch m = dateInId.match(entryId(entry));
    return m.hasMatch() ? m.captured(1) : QString();
}

// What a post sends of an entry.
struct PostFields {
    QString href;
    QString title;
    QString comment;
};
PostFields postFieldsOf(const HtmlElement& entry)
{
    PostFields fields;
    const HtmlElement link = entry.firstLink();
    fields.href = link ? link.attribute(u"href").value_or(kNoHrefText) : kNoHrefText;
    fields.title = trimmedTextOr(entry.firstDivWithId(u"pgtit"), kNoPageTitleText);
    fields.comment = trimmedTextOr(entry.firstDivWithId(u"comment"), kNoCommentText);
    return fields;
}

} // namespace

QString noteEntryId(const QDateTime& now, const QString& address)
{
    // On 5 March 2024 at 14:07:09 an address of 23 characters gives "05.03.2024.14.07.09.23". Two
    // notes in one second with addresses of equal length get the same id; uniqueEntryId can tell
    // them apart.
    const QTime t = now.time();
    return entryDate(now.date()) + u'.' + twoDigits(t.hour()) + u'.' + twoDigits(t.minute()) + u'.'
        + twoDigits(t.second()) + u'.' + QString::number(address.size());
}

NewNoteEntry makeNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                          const QString& note)
{
    return makeNoteEntry(noteEntryId(now, address), now, address, title, note);
}

// Builds two versions of the entry: the text to be written, and the HTML that the serializer would
// give back after parsing it. They can differ in which characters are written as references, and
// the entry keeps the second.
NewNoteEntry makeNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                          const std::optional<QString>& title, const QString& note, const QString& quoteContexts)
{
    QString quotesAttribute;
    // The contexts are escaped as the serializer does it, so this one string serves both versions;
    // without contexts the attribute is left out.
    if (!quoteContexts.isEmpty()) {
        quotesAttribute = QStringLiteral(" data-quotes=\"");
        appendSerializedAttribute(quotesAttribute, quoteContexts);
        quotesAttribute += u'"';
    }
    const QString date = entryDate(now.date());
    const QString titleText = title.value_or(kNoTitleText);
    const QString markup = noteCommentMarkup(note);
    const QString escapedAddress = escapeAddressOrTitle(address);

    NewNoteEntry made;
    QString& text = made.text;
    text.reserve(160 + 2 * escapedAddress.size() + titleText.size() + markup.size());
    text += u"<div id=\"";
    text += id;
    text += u'"';
    text += quotesAttribute;
    text += u"><a href=\"";
    text += escapedAddress;
    text += u"\">";
    text += escapedAddress;
    text += u"</a> (";
    text += date;
    text += u")<div id=\"pgtit\">\"";
    // An absent title and an empty one differ: the first writes the placeholder, the second a pair
    // of quotation marks with nothing between.
    text += title ? escapeAddressOrTitle(*title) : kNoTitleText;
    text += u"\"</div><div id=\"comment\">";
    text += markup;
    text += u"</div></div>";

    made.commentKey = noteCommentKey(note);
    // One input outside the form is enough to make the entry built below differ from the parsed
    // one. The text holds a single entry, so the parser's first is the one wanted.
    if (!isOwnFormText(address) || !isOwnFormText(titleText) || !isOwnFormText(note) || !isOwnFormText(quoteContexts)) {
        // Characters that the parser changes (carriage returns, NUL, other
        // control characters, non-characters, lone surrogates) are rare in
        // a note; what it makes of them only the parser tells.
        made.entry = splitNotesDocumentWithParser(text).front();
        return made;
    }
    // The entry as the parser reads it and the serializer writes it back:
    // the same fields, references only where the serializer puts them. In
    // the form, a comment's key is what the serializer writes for it.
    NoteEntry& entry = made.entry;
    entry.id = id;
    entry.date = date;
    entry.address = address;
    entry.title = u'"' + titleText + u'"';
    QString html;
    html.reserve(text.size() + 16);
    html += u"<div id=\"";
    html += id;
    html += u'"';
    html += quotesAttribute;
    html += u"><a href=\"";
    appendSerializedAttribute(html, address);
    html += u"\">";
    appendSerializedText(html, address);
    html += u"</a> (";
    html += date;
    html += u")<div id=\"pgtit\">\"";
    appendSerializedText(html, titleText);
    html += u"\"</div><div id=\"comment\">";
    html += made.commentKey;
    html += u"</div></div>";
    // Most often the text written is the write-back's already: one string serves both.
    entry.setHtml(html == text ? text : std::move(html));
    // Trimmed as postFieldsOf trims the text it reads, so both ways give the same comment.
    entry.comment = commentText(note).trimmed();
    return made;
}

QString uniqueEntryId(const QString& id, const std::function<bool(const QString&)>& taken)
{
    if (!taken(id))
        return id;
    // Tries the endings "-2", "-3" and so on. The loop ends only when `taken` answers false, so it
    // must do so for some name.
    for (int n = 2;; ++n) {
        const QString candidate = id + u'-' + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString buildNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                       const QString& note)
{
    return makeNoteEntry(now, address, title, note).text;
}

QString buildNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                       const std::optional<QString>& title, const QString& note)
{
    return makeNoteEntry(id, now, address, title, note).text;
}

NoteElements parseHtmlContent(const QString& fileContent)
{
    NoteElements entries;
    const auto document = HtmlDocument::parse(fileContent);
    const HtmlElement body = document->body();
    for (const HtmlElement& child : body.children()) {
        // Other elements at the top level are dropped. An id that is present but empty still makes
        // an entry.
        if (child.hasLocalName(u"div") && child.attribute(u"id"))
            entries.push_back(child);
    }
    return entries;
}

QString writeBackEntries(const NoteElements& entries)
{
    // The entries are serialized as UTF-8 into a small buffer that stays in
    // the cache and decoded from there straight into the result, a block at
    // a time, so the large text is written only once, in its final form.
    constexpr std::size_t kBlock = 32 * 1024;
    // One character per entry for the line feeds, plus the size hints; flush enlarges the result
    // when this falls short.
    qsizetype capacity = qsizetype(entries.size());
    for (const HtmlElement& e : entries)
        capacity += qsizetype(e.sizeHint());
    QString result;
    result.resize(capacity);
    QChar* out = result.data();
    // Stateless decoding keeps nothing between blocks, so a block must not end inside a character.
    // That holds because flush runs only after whole entries.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::string utf8;
    utf8.reserve(2 * kBlock);
    auto flush = [&] {
        // A UTF-8 text never decodes to more UTF-16 units than it has bytes.
        const qsizetype used = out - result.constData();
        if (used + qsizetype(utf8.size()) > result.size()) {
            // At least doubles: with size 1000, 900 used and 300 bytes to come, it becomes 2000.
            // Resizing may move the data, so `out` is set again from the count taken before.
            result.resize(std::max(result.size() * 2, used + qsizetype(utf8.size())));
            out = result.data() + used;
        }
        out = decoder.appendToBuffer(out, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
        utf8.clear();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            utf8.push_back('\n');
        entries[i].appendOuterHtmlUtf8(utf8);
        if (utf8.size() >= kBlock)
            flush();
    }
    flush();
    result.truncate(out - result.constData());
    return result;
}

QString entryId(const HtmlElement& entry)
{
    return entry.attribute(u"id").value_or(QString());
}

LinkComment commentOfLink(const HtmlElement& link)
{
    const HtmlElement div = link.closest(u"div");
    if (!div)
        return {LinkComment::Outcome::NoEnclosingDiv, {}};
    // Only the nearest div is asked; the divs around it are not tried when it has no comment.
    const HtmlElement comment = commentChildOf(div);
    if (!comment)
        return {LinkComment::Outcome::NoCommentDiv, {}};
    return {LinkComment::Outcome::Found, comment.textContent().trimmed()};
}

NoteEntry noteEntryOf(const HtmlElement& entry)
{
    PostFields fields = postFieldsOf(entry);
    NoteEntry e;
    // The HTML kept is the serializer's, not the source text, so characters may be written
    // differently than in the document.
    e.setHtml(entry.outerHtml());
    e.id = entryId(entry);
    e.date = dateOfEntry(entry);
    e.address = std::move(fields.href);
    e.title = std::move(fields.title);
    e.comment = std::move(fields.comment);
    return e;
}

NoteEntryList splitNotesDocument(const QString& document)
{
    // The direct reader answers for the whole document or not at all; without a value everything
    // goes through the parser.
    if (std::optional<NoteEntryList> own = readOwnNotesDocument(document))
        return std::move(*own);
    return splitNotesDocumentWithParser(document);
}

NoteEntryList splitNotesDocumentWithParser(const QString& document)
{
    NoteEntryList entries;
    for (const HtmlElement& e : parseHtmlContent(document))
        entries.push_back(noteEntryOf(e));
    return entries;
}

QString writeBackNoteEntries(const NoteEntryList& entries)
{
    qsizetype size = 0;
    for (const NoteEntry& e : entries)
        size += e.html().size() + 1;
    QString text;
    text.reserve(size);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it != entries.begin())
            text += u'\n';
        text += it->html();
    }
    return text;
}

HtmlElement entryElementOf(const NoteEntry& entry)
{
    const auto document = HtmlDocument::parse(entry.html().toString());
    // The first div counts, with or without an id; when there is none the result is a null
    // element.
    for (const HtmlElement& child : document->body().children()) {
        if (child.hasLocalName(u"div"))
            return child;
    }
    return {};
}

} // namespace kestrova
