#include "core/notes/note_comment.h"

#include "core/html/html_document.h"

#include <QHashFunctions>

namespace kestrova {

namespace {

// Length of a line break tag (<br>, <br/>, <br />, any letter case) at
// `text[i]`, or 0.
qsizetype lineBreakTagAt(QStringView text, qsizetype i)
{
    static constexpr QStringView forms[] = {u"<br>", u"<br/>", u"<br />"};
    for (QStringView form : forms) {
        if (text.sliced(i).startsWith(form, Qt::CaseInsensitive))
            return form.size();
    }
    return 0;
}

// Code points that the parser reads as U+FFFD: control characters other than
// white space, and the non-characters of the basic plane.
constexpr bool parserReplaces(char16_t c)
{
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)
        || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF;
}

// The reference at the start of `rest` (just after '&') and how the key
// writes its character; length 0 for a lone '&'; nullopt for some other
// character reference.
struct KnownReference {
    qsizetype length = 0; // after the '&'
    QStringView key = u"&amp;";
};
std::optional<KnownReference> referenceAt(QStringView rest)
{
    static constexpr struct {
        QStringView name;
        QStringView key;
    } refs[] = {
        {u"amp;", u"&amp;"}, {u"lt;", u"&lt;"}, {u"gt;", u"&gt;"}, {u"quot;", u"\""}, {u"nbsp;", u"&nbsp;"},
    };
    for (const auto& r : refs) {
        if (rest.startsWith(r.name))
            return KnownReference{r.name.size(), r.key};
    }
    if (!rest.isEmpty()) {
        const char16_t next = rest.front().unicode();
        const bool asciiAlnum =
            (next >= u'0' && next <= u'9') || (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        if (asciiAlnum || next == u'#')
            return std::nullopt;
    }
    return KnownReference{};
}

// What the key writes for the character(s) at raw[i] other than '&' and
// '<'; `length` is how many code units they take.
QStringView keyFormAt(QStringView raw, qsizetype i, qsizetype& length)
{
    const char16_t c = raw[i].unicode();
    length = 1;
    switch (c) {
    case u'>': return u"&gt;";
    case 0xA0: return u"&nbsp;";
    case 0: return QStringView(u"", 0);
    case u'\r':
        if (i + 1 < raw.size() && raw[i + 1] == u'\n')
            length = 2;
        return u"\n";
    default: break;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < raw.size() && QChar::isLowSurrogate(raw[i + 1].unicode())) {
        length = 2;
        // Non-characters U+xFFFE and U+xFFFF of the other planes.
        const bool nonCharacter = (c & 0x3F) == 0x3F && raw[i + 1].unicode() >= 0xDFFE;
        return nonCharacter ? QStringView(u"\uFFFD") : raw.sliced(i, 2);
    }
    if (QChar::isSurrogate(c))
        return u"?"; // a lone surrogate becomes '?' on the way to UTF-8
    if (parserReplaces(c))
        return u"\uFFFD";
    return raw.sliced(i, 1);
}

// Splits `entryHtml` when it is one entry in the plain form that the entry
// builder and the serializer write; the raw markup of its comment, else
// nullopt (then only a real parse can tell what it holds).
std::optional<QStringView> plainEntryComment(QStringView entryHtml)
{
    QStringView rest = entryHtml;
    auto expect = [&](QStringView literal) {
        if (!rest.startsWith(literal))
            return false;
        rest = rest.sliced(literal.size());
        return true;
    };
    auto skipTo = [&](char16_t c) {
        const qsizetype at = rest.indexOf(QChar(c));
        if (at < 0)
            return false;
        rest = rest.sliced(at);
        return true;
    };
    if (!expect(u"<div id=\"") || !skipTo(u'"') || !expect(u"\"><a href=\"") || !skipTo(u'"') || !expect(u"\">")
        || !skipTo(u'<') || !expect(u"</a>") || !skipTo(u'<') || !expect(u"<div id=\"pgtit\">") || !skipTo(u'<')
        || !expect(u"</div><div id=\"comment\">"))
        return std::nullopt;
    const QStringView comment = rest;
    for (;;) {
        if (!skipTo(u'<'))
            return std::nullopt;
        if (!expect(u"<br>"))
            break;
    }
    const qsizetype length = comment.size() - rest.size();
    if (rest != u"</div></div>")
        return std::nullopt;
    return comment.first(length);
}

// The comment element of the entry's div, found by the parser.
std::optional<QString> parsedCommentKey(QStringView entryHtml)
{
    const auto document = HtmlDocument::parse(entryHtml.toString());
    for (const HtmlElement& div : document->body().children()) {
        if (!div.hasLocalName(u"div"))
            continue;
        for (const HtmlElement& c : div.children()) {
            if (c.hasLocalName(u"div") && c.attribute(u"id") == QStringLiteral("comment"))
                return c.innerHtml();
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString noteCommentMarkup(const QString& note)
{
    QString out;
    out.reserve(note.size() + 16);
    const QStringView text(note);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'<') {
            if (const qsizetype length = lineBreakTagAt(text, i)) {
                out += u"<br>";
                i += length;
                continue;
            }
            out += u"&lt;";
        } else if (c == u'>') {
            out += u"&gt;";
        } else if (c == u'&') {
            out += u"&amp;";
        } else if (c == u'\n') {
            out += u" <br>";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

std::optional<QString> commentKeyOfMarkup(QStringView raw)
{
    QString key;
    key.reserve(raw.size() + 8);
    for (qsizetype i = 0; i < raw.size();) {
        const QChar c = raw[i];
        if (c == u'&') {
            const std::optional<KnownReference> ref = referenceAt(raw.sliced(i + 1));
            if (!ref)
                return std::nullopt; // some other character reference
            key += ref->key;
            i += 1 + ref->length;
        } else if (c == u'<') {
            if (!raw.sliced(i).startsWith(u"<br>"))
                return std::nullopt;
            key += u"<br>";
            i += 4;
        } else {
            qsizetype length = 1;
            key += keyFormAt(raw, i, length);
            i += length;
        }
    }
    return key;
}

QString noteCommentKey(const QString& note)
{
    std::optional<QString> key = commentKeyOfMarkup(noteCommentMarkup(note));
    Q_ASSERT(key); // the markup written for a note holds nothing else
    return key.value_or(QString());
}

std::optional<QString> entryCommentKey(const NoteEntry& entry)
{
    if (const std::optional<QStringView> raw = plainEntryComment(entry.html())) {
        if (std::optional<QString> key = commentKeyOfMarkup(*raw))
            return key;
    }
    return parsedCommentKey(entry.html());
}

std::size_t commentKeyHash(QStringView key)
{
    return qHash(key, 0);
}

std::optional<std::size_t> entryCommentKeyHash(const NoteEntry& entry)
{
    if (const std::optional<QString> key = entryCommentKey(entry))
        return commentKeyHash(*key);
    return std::nullopt;
}

} // namespace kestrova
