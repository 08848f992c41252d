#include "core/notes/notes_document.h"

#include "core/config/debug_log.h"
#include "core/notes/notes_fast_reader.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// ---- Canonical comment content ---------------------------------------------
//
// Comments are compared in the form the serializer gives their parsed
// content: text with `&`, U+00A0, `<` and `>` as references and line breaks
// as <br>. Characters that the parser changes are changed the same way:
// carriage returns fold into line feeds, NUL is dropped, control characters
// and non-characters become U+FFFD, and a lone surrogate becomes '?' (as on
// the way to UTF-8). canonicalize() turns comment markup made of text, the
// references &amp; &lt; &gt; &quot; &nbsp; and <br> into that form; anything
// else it reports as unknown.

enum class Canon { Done, Stopped, Unknown };

// Code points that the parser reads as U+FFFD: control characters other than
// white space, and the non-characters of the basic plane.
constexpr bool parserReplaces(char16_t c)
{
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)
        || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFE || c == 0xFFFF;
}

template <class Sink>
Canon canonicalize(QStringView raw, Sink&& sink)
{
    const qsizetype n = raw.size();
    qsizetype run = 0;
    auto flush = [&](qsizetype upTo) { return upTo == run || sink(raw.sliced(run, upTo - run)); };
    auto replace = [&](qsizetype at, qsizetype length, QStringView with) {
        if (!flush(at) || !sink(with))
            return false;
        run = at + length;
        return true;
    };
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = raw[i].unicode();
        switch (c) {
        case u'&': {
            const QStringView rest = raw.sliced(i + 1);
            struct Ref {
                QStringView name;
                QStringView canonical;
            };
            static constexpr Ref refs[] = {
                {u"amp;", u"&amp;"}, {u"lt;", u"&lt;"}, {u"gt;", u"&gt;"},
                {u"quot;", u"\""}, {u"nbsp;", u"&nbsp;"},
            };
            qsizetype length = 1;
            QStringView canonical = u"&amp;";
            for (const Ref& r : refs) {
                if (rest.startsWith(r.name)) {
                    length = 1 + r.name.size();
                    canonical = r.canonical;
                    break;
                }
            }
            if (length == 1 && !rest.isEmpty()) {
                const char16_t next = rest.front().unicode();
                const bool asciiAlnum = (next >= u'0' && next <= u'9') || (next >= u'a' && next <= u'z')
                    || (next >= u'A' && next <= u'Z');
                if (asciiAlnum || next == u'#')
                    return Canon::Unknown; // some other character reference
            }
            if (!replace(i, length, canonical))
                return Canon::Stopped;
            i += length;
            continue;
        }
        case u'<':
            if (!raw.sliced(i).startsWith(u"<br>"))
                return Canon::Unknown;
            i += 4;
            continue;
        case u'>':
            if (!replace(i, 1, u"&gt;"))
                return Canon::Stopped;
            break;
        case u'\r': {
            const qsizetype length = (i + 1 < n && raw[i + 1] == u'\n') ? 2 : 1;
            if (!replace(i, length, u"\n"))
                return Canon::Stopped;
            i += length;
            continue;
        }
        case 0:
            if (!replace(i, 1, {}))
                return Canon::Stopped;
            break;
        case 0xA0:
            if (!replace(i, 1, u"&nbsp;"))
                return Canon::Stopped;
            break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(raw[i + 1].unicode())) {
                // Non-characters U+xFFFE and U+xFFFF of the other planes.
                const bool nonCharacter = (c & 0x3F) == 0x3F && raw[i + 1].unicode() >= 0xDFFE;
                if (nonCharacter && !replace(i, 2, u"\uFFFD"))
                    return Canon::Stopped;
                i += 2;
                continue;
            }
            if (QChar::isSurrogate(c)) {
                // A lone surrogate becomes '?' on the way to UTF-8.
                if (!replace(i, 1, u"?"))
                    return Canon::Stopped;
            } else if (parserReplaces(c)) {
                if (!replace(i, 1, u"\uFFFD"))
                    return Canon::Stopped;
            }
            break;
        }
        ++i;
    }
    return flush(n) ? Canon::Done : Canon::Stopped;
}

QString canonicalComment(QStringView raw)
{
    QString out;
    out.reserve(raw.size() + 8);
    const Canon result = canonicalize(raw, [&](QStringView chunk) {
        out += chunk;
        return true;
    });
    Q_ASSERT(result == Canon::Done);
    return out;
}

// Whether canonicalize() may write `c` other than as it stands (or needs to
// look at it more closely).
inline bool mayChange(char16_t c)
{
    static constexpr auto ascii = [] {
        std::array<bool, 128> t{};
        for (char16_t x = 0; x < 0x20; ++x)
            t[x] = x != u'\t' && x != u'\n' && x != 0x0C;
        t[u'&'] = t[u'<'] = t[u'>'] = t[0x7F] = true;
        return t;
    }();
    if (c < 0x80)
        return ascii[c];
    return c <= 0xA0 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && (c <= 0xFDEF || c >= 0xFFFE));
}

enum class Match { Equal, Different, Unknown };

Match compareComment(QStringView raw, QStringView canonical)
{
    // Up to the first character that canonicalize() may change, the raw text
    // is its own canonical form: most comments differ before that point.
    const char16_t* r = raw.utf16();
    const char16_t* c = canonical.utf16();
    const qsizetype n = std::min(raw.size(), canonical.size());
    qsizetype i = 0;
    while (i < n && r[i] == c[i] && !mayChange(r[i]))
        ++i;
    if (i == raw.size())
        return i == canonical.size() ? Match::Equal : Match::Different;
    if (!mayChange(r[i]))
        return Match::Different;

    qsizetype pos = 0;
    const Canon result = canonicalize(raw, [&](QStringView chunk) {
        if (chunk.size() > canonical.size() - pos || canonical.sliced(pos, chunk.size()) != chunk)
            return false;
        pos += chunk.size();
        return true;
    });
    if (result == Canon::Unknown)
        return Match::Unknown;
    return result == Canon::Done && pos == canonical.size() ? Match::Equal : Match::Different;
}

// The first `c` in [p, end), or end.
inline const char16_t* findChar(const char16_t* p, const char16_t* end, char16_t c)
{
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    while (end - p >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle));
        if (mask)
            return p + (std::countr_zero(unsigned(mask)) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != c)
        ++p;
    return p;
}

// Reads a document made only of entries in the form that buildNoteEntry and
// the serializer write, with text between them, and hands the raw markup of
// each entry's comment to `onComment` (which returns false to give up).
// Returns false as soon as the text leaves that form: then only a real parse
// can tell what the document holds.
template <class OnComment>
bool scanPlainEntries(QStringView doc, OnComment&& onComment)
{
    const char16_t* p = doc.utf16();
    const char16_t* const end = p + doc.size();
    auto expect = [&]<std::size_t N>(const char16_t (&literal)[N]) {
        constexpr std::size_t length = N - 1;
        if (std::size_t(end - p) < length || std::memcmp(p, literal, length * sizeof(char16_t)) != 0)
            return false;
        p += length;
        return true;
    };
    auto skipTo = [&](char16_t c) {
        p = findChar(p, end, c);
        return p != end;
    };
    for (;;) {
        if (!skipTo(u'<'))
            return true; // only text is left
        if (!expect(u"<div id=\"") || !skipTo(u'"') || !expect(u"\"><a href=\"") || !skipTo(u'"')
            || !expect(u"\">") || !skipTo(u'<') || !expect(u"</a>") || !skipTo(u'<')
            || !expect(u"<div id=\"pgtit\">") || !skipTo(u'<') || !expect(u"</div><div id=\"comment\">"))
            return false;
        const char16_t* const start = p;
        const char16_t* stop = nullptr;
        while (!stop) {
            if (!skipTo(u'<'))
                return false;
            if (!expect(u"<br>"))
                stop = p;
        }
        if (!expect(u"</div></div>"))
            return false;
        if (!onComment(QStringView(start, stop)))
            return false;
    }
}

HtmlElement commentChildOf(const HtmlElement& div)
{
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
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The date an entry shows: the text in parentheses right after its link, or
// else the first three parts of its id (dd.MM.yyyy).
QString dateOfEntry(const HtmlElement& entry)
{
    const HtmlElement link = entry.firstLink();
    if (link && link.parentElement() == entry) {
        const QString inner = entry.innerHtml();
        const QString linkHtml = link.outerHtml();
        const qsizetype at = inner.indexOf(linkHtml);
        if (at >= 0) {
            QStringView after = QStringView(inner).sliced(at + linkHtml.size());
            const qsizetype nextTag = after.indexOf(u'<');
            if (nextTag >= 0)
                after = after.first(nextTag);
            static const QRegularExpression inParentheses(QStringLiteral(R"(^\s*\(([^()]*)\))"));
            const QRegularExpressionMatch m = inParentheses.match(unescapeSerializedText(after));
            if (m.hasMatch())
                return m.captured(1).trimmed();
        }
    }
    static const QRegularExpression dateInId(QStringLiteral(R"(^(\d{2}\.\d{2}\.\d+)\.)"));
    const QRegularExpressionMatch m = dateInId.match(entryId(entry));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString noteEntryId(const QDateTime& now, const QString& address)
{
    const QTime t = now.time();
    return entryDate(now.date()) + u'.' + twoDigits(t.hour()) + u'.' + twoDigits(t.minute()) + u'.'
        + twoDigits(t.second()) + u'.' + QString::number(address.size());
}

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

QString uniqueEntryId(const QString& id, const std::function<bool(const QString&)>& taken)
{
    if (!taken(id))
        return id;
    for (int n = 2;; ++n) {
        const QString candidate = id + u'-' + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString buildNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                       const QString& note)
{
    return buildNoteEntry(noteEntryId(now, address), now, address, title, note);
}

QString buildNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                       const std::optional<QString>& title, const QString& note)
{
    const QString escapedAddress = escapeAddressOrTitle(address);
    const QString escapedTitle = title ? escapeAddressOrTitle(*title) : kNoTitleText;
    QString entry;
    entry.reserve(160 + 2 * escapedAddress.size() + escapedTitle.size() + note.size());
    entry += u"<div id=\"";
    entry += id;
    entry += u"\"><a href=\"";
    entry += escapedAddress;
    entry += u"\">";
    entry += escapedAddress;
    entry += u"</a> (";
    entry += entryDate(now.date());
    entry += u")";
    entry += u"<div id=\"pgtit\">\"";
    entry += escapedTitle;
    entry += u"\"</div>";
    entry += u"<div id=\"comment\">";
    entry += noteCommentMarkup(note);
    entry += u"</div>";
    entry += u"</div>";
    return entry;
}

bool noteIsPresent(const QString& notesContent, const QString& note)
{
    const QString wanted = canonicalComment(noteCommentMarkup(note));
    bool found = false;
    const bool plain = scanPlainEntries(notesContent, [&](QStringView raw) {
        if (found)
            return true; // keep reading: the rest must be plain as well
        const Match m = compareComment(raw, wanted);
        found = m == Match::Equal;
        return m != Match::Unknown;
    });
    if (plain)
        return found;

    for (const HtmlElement& entry : parseHtmlContent(notesContent)) {
        const HtmlElement comment = commentChildOf(entry);
        if (comment && comment.innerHtml() == wanted)
            return true;
    }
    return false;
}

QString noteCommentKey(const QString& note)
{
    return canonicalComment(noteCommentMarkup(note));
}

std::size_t commentKeyHash(QStringView key)
{
    return qHash(key, 0);
}

std::optional<std::size_t> entryCommentKeyHash(const NoteEntry& entry)
{
    // The key is written into a buffer that keeps its capacity, so reading
    // the comments of a whole list allocates nothing per entry.
    thread_local QString key;
    key.clear();
    int comments = 0;
    const bool plain = scanPlainEntries(entry.html, [&](QStringView raw) {
        if (++comments > 1)
            return false;
        const Canon result = canonicalize(raw, [&](QStringView chunk) {
            key += chunk;
            return true;
        });
        return result == Canon::Done;
    });
    if (plain && comments == 1)
        return commentKeyHash(key);
    if (const std::optional<QString> full = entryCommentKey(entry))
        return commentKeyHash(*full);
    return std::nullopt;
}

std::optional<QString> entryCommentKey(const NoteEntry& entry)
{
    std::optional<QString> key;
    int comments = 0;
    const bool plain = scanPlainEntries(entry.html, [&](QStringView raw) {
        if (++comments > 1)
            return false;
        QString out;
        out.reserve(raw.size() + 8);
        const Canon result = canonicalize(raw, [&](QStringView chunk) {
            out += chunk;
            return true;
        });
        if (result != Canon::Done)
            return false;
        key = std::move(out);
        return true;
    });
    if (plain && comments == 1)
        return key;
    const HtmlElement div = entryElementOf(entry);
    const HtmlElement comment = div ? commentChildOf(div) : HtmlElement();
    if (!comment)
        return std::nullopt;
    return comment.innerHtml();
}

bool addNoteEntry(QString& notesContent, const QDateTime& now, const QString& address,
                  const std::optional<QString>& title, const QString& note)
{
    if (note.isEmpty() || noteIsPresent(notesContent, note))
        return false;
    const QString entry = buildNoteEntry(now, address, title, note);
    debugLog(entry);
    notesContent.prepend(entry);
    return true;
}

NoteElements parseHtmlContent(const QString& fileContent)
{
    NoteElements entries;
    const auto document = HtmlDocument::parse(fileContent);
    const HtmlElement body = document->body();
    for (const HtmlElement& child : body.children()) {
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
    qsizetype capacity = qsizetype(entries.size());
    for (const HtmlElement& e : entries)
        capacity += qsizetype(e.sizeHint());
    QString result;
    result.resize(capacity);
    QChar* out = result.data();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::string utf8;
    utf8.reserve(2 * kBlock);
    auto flush = [&] {
        // A UTF-8 text never decodes to more UTF-16 units than it has bytes.
        const qsizetype used = out - result.constData();
        if (used + qsizetype(utf8.size()) > result.size()) {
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

QString removeEntriesWithId(NoteElements& entries, const QString& id)
{
    std::erase_if(entries, [&](const HtmlElement& e) { return e.attribute(u"id") == id; });
    return writeBackEntries(entries);
}

QString removeEntry(NoteElements& entries, const HtmlElement& entry)
{
    const auto it = std::find(entries.begin(), entries.end(), entry);
    if (it != entries.end())
        entries.erase(it);
    return writeBackEntries(entries);
}

QString entryId(const HtmlElement& entry)
{
    return entry.attribute(u"id").value_or(QString());
}

std::optional<HtmlElement> findEntryById(const NoteElements& entries, const QString& id)
{
    for (const HtmlElement& e : entries) {
        if (entryId(e) == id)
            return e;
    }
    return std::nullopt;
}

LinkComment commentOfLink(const HtmlElement& link)
{
    const HtmlElement div = link.closest(u"div");
    if (!div)
        return {LinkComment::Outcome::NoEnclosingDiv, {}};
    const HtmlElement comment = commentChildOf(div);
    if (!comment)
        return {LinkComment::Outcome::NoCommentDiv, {}};
    return {LinkComment::Outcome::Found, comment.textContent().trimmed()};
}

PostFields postFieldsOf(const HtmlElement& entry)
{
    PostFields fields;
    const HtmlElement link = entry.firstLink();
    fields.href = link ? link.attribute(u"href").value_or(kNoHrefText) : kNoHrefText;
    fields.title = trimmedTextOr(entry.firstDivWithId(u"pgtit"), kNoPageTitleText);
    fields.comment = trimmedTextOr(entry.firstDivWithId(u"comment"), kNoCommentText);
    return fields;
}

QString entryDateOf(const HtmlElement& entry)
{
    return dateOfEntry(entry);
}

NoteEntry noteEntryOf(const HtmlElement& entry)
{
    PostFields fields = postFieldsOf(entry);
    return {entry.outerHtml(), entryId(entry), dateOfEntry(entry), std::move(fields.href), std::move(fields.title),
            std::move(fields.comment)};
}

NoteEntryList splitNotesDocument(const QString& document)
{
    if (std::optional<NoteEntryList> own = readOwnNotesDocument(document))
        return std::move(*own);
    return splitNotesDocumentWithParser(document);
}

bool isPlainEntrySequence(QStringView text)
{
    // The text after the last entry must not run into what follows: no
    // character reference or tag may be left open at its end.
    const qsizetype amp = text.lastIndexOf(u'&');
    if (amp >= 0 && text.indexOf(u';', amp) < 0)
        return false;
    return scanPlainEntries(text, [](QStringView) { return true; });
}

HtmlElement entryElementOf(const NoteEntry& entry)
{
    const auto document = HtmlDocument::parse(entry.html);
    for (const HtmlElement& child : document->body().children()) {
        if (child.hasLocalName(u"div"))
            return child;
    }
    return {};
}

} // namespace kestrova
