#include "core/notes/own_form_reader.h"

#include "core/notes/note_comment.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kestrova {

namespace {

// Text (ends at '<') or a double-quoted attribute value (ends at '"').
enum class Mode { Text, Attribute };

// One stretch of text or of an attribute value in the source.
struct Region {
    const char16_t* begin = nullptr;
    const char16_t* end = nullptr;
    bool hasReferences = false; // holds a character reference: the characters differ from the source
    bool canonical = true;      // the serializer writes the characters exactly as the source spells them
};

// Character classes of the ASCII code units in a region.
enum Class : unsigned char {
    Plain,     // stands for itself and is written as it stands
    Stop,      // ends the region
    Reference, // '&'
    Rewritten, // stands for itself, but the serializer writes a reference
    Outside,   // the parser would change or drop it: not our form
};

template <Mode M>
constexpr std::array<unsigned char, 128> makeClasses()
{
    std::array<unsigned char, 128> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = (c == '\t' || c == '\n' || c == '\f') ? Plain : Outside;
    t[0x7F] = Outside;
    t['&'] = Reference;
    if (M == Mode::Text) {
        t['<'] = Stop;
        t['>'] = Rewritten;
    } else {
        t['"'] = Stop;
    }
    return t;
}
constexpr auto kTextClasses = makeClasses<Mode::Text>();
constexpr auto kAttributeClasses = makeClasses<Mode::Attribute>();

struct NamedReference {
    QStringView name; // after '&', with the semicolon
    char16_t character;
};
constexpr NamedReference kReferences[] = {
    {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"nbsp;", u'\u00A0'},
};

// The reference at `p` (just after '&'), or null.
inline const NamedReference* referenceAt(const char16_t* p, const char16_t* end)
{
    for (const NamedReference& r : kReferences) {
        const auto n = std::size_t(r.name.size());
        if (std::size_t(end - p) >= n && std::memcmp(p, r.name.utf16(), n * sizeof(char16_t)) == 0)
            return &r;
    }
    return nullptr;
}

// Whether the serializer writes `c` as a reference in mode M.
template <Mode M>
constexpr bool serializedAsReference(char16_t c)
{
    if (c == u'&' || c == u'\u00A0')
        return true;
    return M == Mode::Text ? (c == u'<' || c == u'>') : c == u'"';
}


// Reads a region up to its stop character (left at `p`). False when the
// region leaves the form: a character the parser changes, an unknown
// reference, or the end of the text before the stop character.
template <Mode M>
bool scanRegion(const char16_t*& p, const char16_t* const end, Region& r)
{
    constexpr const auto& classes = M == Mode::Text ? kTextClasses : kAttributeClasses;
    r.begin = p;
    r.hasReferences = false;
    r.canonical = true;
    for (;;) {
        if (p == end)
            return false;
        const char16_t c = *p;
        if (c < 0x80) {
            switch (classes[c]) {
            case Plain: ++p; continue;
            case Stop: r.end = p; return true;
            case Rewritten: r.canonical = false; ++p; continue;
            case Outside: return false;
            case Reference: {
                const NamedReference* ref = referenceAt(p + 1, end);
                if (!ref)
                    return false;
                r.hasReferences = true;
                if (!serializedAsReference<M>(ref->character))
                    r.canonical = false;
                p += 1 + ref->name.size();
                continue;
            }
            }
        }
        if (c <= 0x9F)
            return false; // C1 control characters
        if (c == 0xA0) {
            r.canonical = false;
            ++p;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || end - p < 2 || p[1] < 0xDC00 || p[1] > 0xDFFF)
                return false; // a lone surrogate
            if ((c & 0x3F) == 0x3F && p[1] >= 0xDFFE)
                return false; // U+xFFFE and U+xFFFF of the other planes
            p += 2;
            continue;
        }
        if ((c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE)
            return false;
        ++p;
    }
}

// The region's characters as they stand in the source.
QStringView sourceOf(const Region& r)
{
    return QStringView(r.begin, r.end);
}

// The characters of a region, references resolved, appended to `out`.
void appendCharacters(QString& out, const Region& r)
{
    if (!r.hasReferences) {
        out += sourceOf(r);
        return;
    }
    for (const char16_t* p = r.begin; p < r.end;) {
        const char16_t* const amp = std::find(p, r.end, u'&');
        out += QStringView(p, amp);
        if (amp == r.end)
            break;
        const NamedReference* ref = referenceAt(amp + 1, r.end); // scanRegion found one here
        out += QChar(ref->character);
        p = amp + 1 + ref->name.size();
    }
}

QString charactersOf(const Region& r)
{
    if (!r.hasReferences)
        return sourceOf(r).toString();
    QString s;
    s.reserve(r.end - r.begin);
    appendCharacters(s, r);
    return s;
}

template <Mode M>
void appendSerializedCharacters(QString& out, QStringView characters)
{
    for (const QChar c : characters) {
        if (!serializedAsReference<M>(c.unicode())) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'\u00A0': out += u"&nbsp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        }
    }
}

// The region as the serializer writes its characters.
template <Mode M>
void appendSerialized(QString& out, const Region& r)
{
    if (r.canonical)
        out += sourceOf(r);
    else
        appendSerializedCharacters<M>(out, charactersOf(r));
}

constexpr bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The date an entry shows: the text in parentheses at the start of the text
// after its link (white space before it allowed), trimmed; else the leading
// "dd.MM.yyyy" of its id when a '.' follows it; else empty. The result is a
// part of one of the two texts.
QStringView entryDate(QStringView afterLink, QStringView id)
{
    qsizetype i = 0;
    const qsizetype n = afterLink.size();
    while (i < n && (afterLink[i] == u' ' || (afterLink[i] >= u'\t' && afterLink[i] <= u'\r')))
        ++i;
    if (i < n && afterLink[i] == u'(') {
        qsizetype j = i + 1;
        while (j < n && afterLink[j] != u'(' && afterLink[j] != u')')
            ++j;
        if (j < n && afterLink[j] == u')')
            return afterLink.sliced(i + 1, j - i - 1).trimmed();
    }
    const qsizetype m = id.size();
    if (m >= 8 && isAsciiDigit(id[0].unicode()) && isAsciiDigit(id[1].unicode()) && id[2] == u'.'
        && isAsciiDigit(id[3].unicode()) && isAsciiDigit(id[4].unicode()) && id[5] == u'.'
        && isAsciiDigit(id[6].unicode())) {
        qsizetype k = 7;
        while (k < m && isAsciiDigit(id[k].unicode()))
            ++k;
        if (k < m && id[k] == u'.')
            return id.first(k);
    }
    return {};
}

template <std::size_t N>
inline bool expect(const char16_t*& p, const char16_t* end, const char16_t (&literal)[N])
{
    constexpr std::size_t length = N - 1;
    if (std::size_t(end - p) < length || std::memcmp(p, literal, length * sizeof(char16_t)) != 0)
        return false;
    p += length;
    return true;
}

// The parts of one entry in the source.
struct EntryParts {
    const char16_t* start = nullptr; // at "<div"
    const char16_t* end = nullptr;   // after the entry's last "</div>"
    Region id, href, link, date, title;
    Region quotes;          // the data-quotes value, when there is one
    bool hasQuotes = false;
    std::vector<Region> lines; // of the comment, between its line breaks
};

// Reads the entry at `p` (at '<') into `e` and moves `p` past it; false
// when it is not in the form.
bool scanEntry(const char16_t*& p, const char16_t* end, EntryParts& e)
{
    e.start = p;
    if (!expect(p, end, u"<div id=\"") || !scanRegion<Mode::Attribute>(p, end, e.id) || !expect(p, end, u"\""))
        return false;
    // The contexts of the entry's quotes (quote_contexts.h).
    e.hasQuotes = expect(p, end, u" data-quotes=\"");
    if (e.hasQuotes && (!scanRegion<Mode::Attribute>(p, end, e.quotes) || !expect(p, end, u"\"")))
        return false;
    if (!expect(p, end, u"><a href=\"") || !scanRegion<Mode::Attribute>(p, end, e.href)
        || !expect(p, end, u"\">") || !scanRegion<Mode::Text>(p, end, e.link) || !expect(p, end, u"</a>")
        || !scanRegion<Mode::Text>(p, end, e.date) || !expect(p, end, u"<div id=\"pgtit\">")
        || !scanRegion<Mode::Text>(p, end, e.title) || !expect(p, end, u"</div><div id=\"comment\">"))
        return false;
    e.lines.clear();
    for (;;) {
        Region line;
        if (!scanRegion<Mode::Text>(p, end, line))
            return false;
        e.lines.push_back(line);
        if (expect(p, end, u"<br>"))
            continue;
        if (!expect(p, end, u"</div></div>"))
            return false;
        break;
    }
    e.end = p;
    return true;
}

// The entry of the parts that scanEntry read in `document`, with the hash
// of its comment key when `withKey`. `lastDate` is the date of the entry
// before: entries of one day share one string.
NoteEntry buildEntry(const QString& document, const EntryParts& parts, bool withKey, std::optional<std::size_t>* key,
                     QString& lastDate)
{
    const std::vector<Region>& lines = parts.lines;
    const bool canonicalComment =
        std::all_of(lines.begin(), lines.end(), [](const Region& r) { return r.canonical; });
    const bool canonical = canonicalComment && parts.id.canonical && parts.href.canonical
        && parts.link.canonical && parts.date.canonical && parts.title.canonical
        && (!parts.hasQuotes || parts.quotes.canonical);

    NoteEntry entry;
    if (canonical) {
        entry.setHtml(document, parts.start - QStringView(document).utf16(), parts.end - parts.start);
    } else {
        QString html;
        html.reserve((parts.end - parts.start) + 64);
        html += u"<div id=\"";
        appendSerialized<Mode::Attribute>(html, parts.id);
        if (parts.hasQuotes) {
            html += u"\" data-quotes=\"";
            appendSerialized<Mode::Attribute>(html, parts.quotes);
        }
        html += u"\"><a href=\"";
        appendSerialized<Mode::Attribute>(html, parts.href);
        html += u"\">";
        appendSerialized<Mode::Text>(html, parts.link);
        html += u"</a>";
        appendSerialized<Mode::Text>(html, parts.date);
        html += u"<div id=\"pgtit\">";
        appendSerialized<Mode::Text>(html, parts.title);
        html += u"</div><div id=\"comment\">";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                html += u"<br>";
            appendSerialized<Mode::Text>(html, lines[i]);
        }
        html += u"</div></div>";
        entry.setHtml(std::move(html));
    }

    entry.id = charactersOf(parts.id);
    entry.address = charactersOf(parts.href);
    const QString afterLink = parts.date.hasReferences ? charactersOf(parts.date) : QString();
    const QStringView date = entryDate(parts.date.hasReferences ? QStringView(afterLink) : sourceOf(parts.date), entry.id);
    if (date != lastDate)
        lastDate = date.toString();
    entry.date = lastDate;
    entry.title = parts.title.hasReferences ? charactersOf(parts.title).trimmed()
                                            : sourceOf(parts.title).trimmed().toString();
    if (lines.size() == 1 && !lines.front().hasReferences) {
        entry.comment = sourceOf(lines.front()).trimmed().toString();
    } else {
        QString comment;
        comment.reserve(lines.back().end - lines.front().begin);
        for (const Region& r : lines)
            appendCharacters(comment, r);
        entry.comment = std::move(comment).trimmed();
    }

    if (withKey) {
        // Comment markup that the serializer writes as it stands is its own
        // key: it holds nothing that the key's form would rewrite.
        const QStringView markup(lines.front().begin, lines.back().end);
        if (canonicalComment)
            *key = commentKeyHash(markup);
        else if (const std::optional<QString> k = commentKeyOfMarkup(markup))
            *key = commentKeyHash(*k);
    }
    return entry;
}

// The first '<' at or after `p`, or end.
const char16_t* findOpenAngle(const char16_t* p, const char16_t* end)
{
    return std::find(p, end, u'<');
}

// Reads the entries of `document`, one after the other; false as soon as one
// leaves the form. Text between entries (no markup) becomes text of the
// body; it does not change how the entries parse.
template <class OnEntry>
bool readEntries(QStringView document, OnEntry&& onEntry)
{
    const char16_t* const begin = document.utf16();
    const char16_t* const end = begin + document.size();
    EntryParts parts;
    for (const char16_t* p = findOpenAngle(begin, end); p != end; p = findOpenAngle(p, end)) {
        if (!scanEntry(p, end, parts))
            return false;
        onEntry(parts);
    }
    return true;
}

std::optional<OwnNotesDocument> readOwn(const QString& document, qsizetype size, bool withKeys)
{
    OwnNotesDocument own;
    QString lastDate;
    const QStringView read = size < 0 ? QStringView(document) : QStringView(document).first(size);
    const bool inForm = readEntries(read, [&](const EntryParts& parts) {
        std::optional<std::size_t> key;
        own.entries.push_back(buildEntry(document, parts, withKeys, &key, lastDate));
        if (withKeys)
            own.commentKeyHashes.push_back(key);
    });
    if (!inForm)
        return std::nullopt;
    return own;
}

// Whether `c`, the code unit at p, stands for itself in the form; moves p
// past it (and past the second half of a surrogate pair).
bool standsForItself(const char16_t*& p, const char16_t* end)
{
    const char16_t c = *p;
    if (c < 0x80) {
        ++p;
        return kTextClasses[c] != Outside;
    }
    if (c <= 0x9F)
        return false;
    if (c >= 0xD800 && c <= 0xDFFF) {
        if (c >= 0xDC00 || end - p < 2 || p[1] < 0xDC00 || p[1] > 0xDFFF)
            return false;
        if ((c & 0x3F) == 0x3F && p[1] >= 0xDFFE)
            return false;
        p += 2;
        return true;
    }
    ++p;
    return !((c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE);
}

} // namespace

std::optional<OwnNotesDocument> readOwnNotesDocumentWithKeys(const QString& document, qsizetype size)
{
    return readOwn(document, size, true);
}

std::optional<NoteEntryList> readOwnNotesDocument(const QString& document)
{
    std::optional<OwnNotesDocument> own = readOwn(document, -1, false);
    if (!own)
        return std::nullopt;
    return std::move(own->entries);
}

bool isOwnFormEntrySequence(QStringView text)
{
    // The text after the last entry must not run into what follows: no
    // character reference may be left open at its end.
    const qsizetype amp = text.lastIndexOf(u'&');
    if (amp >= 0 && text.indexOf(u';', amp) < 0)
        return false;
    return readEntries(text, [](const EntryParts&) {});
}

bool isOwnFormText(QStringView characters)
{
    const char16_t* p = characters.utf16();
    const char16_t* const end = p + characters.size();
    while (p != end) {
        if (!standsForItself(p, end))
            return false;
    }
    return true;
}

void appendSerializedText(QString& out, QStringView characters)
{
    appendSerializedCharacters<Mode::Text>(out, characters);
}

void appendSerializedAttribute(QString& out, QStringView characters)
{
    appendSerializedCharacters<Mode::Attribute>(out, characters);
}

} // namespace kestrova
