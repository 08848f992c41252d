#include "core/notes/notes_fast_reader.h"

#include "core/notes/notes_document.h"
#include "core/notesfile/storage_worker.h"

#include <QArrayData>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <vector>


#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
// Skips code units in [0x20, 0x7E] other than '&' and the two mode specials,
// eight at a time; stops at the first block that holds anything else.
template <Mode M>
inline const char16_t* skipPlainBlocks(const char16_t* p, const char16_t* end)
{
    const __m128i low = _mm_set1_epi16(0x1F);
    const __m128i high = _mm_set1_epi16(0x7F);
    const __m128i amp = _mm_set1_epi16('&');
    const __m128i a = _mm_set1_epi16(M == Mode::Text ? '<' : '"');
    const __m128i b = _mm_set1_epi16(M == Mode::Text ? '>' : '"');
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed compares: units >= 0x8000 look negative and count as outside.
        const __m128i plainRange = _mm_and_si128(_mm_cmpgt_epi16(v, low), _mm_cmpgt_epi16(high, v));
        __m128i bad = _mm_andnot_si128(plainRange, _mm_set1_epi16(-1));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, amp));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)));
        if (_mm_movemask_epi8(bad))
            return p;
        p += 8;
    }
    return p;
}
#endif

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
#ifdef __SSE2__
        p = skipPlainBlocks<M>(p, end);
#endif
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

// The characters of a region written at `out`; returns the end.
char16_t* writeCharacters(char16_t* out, const Region& r)
{
    if (!r.hasReferences) {
        const std::size_t n = std::size_t(r.end - r.begin);
        std::memcpy(out, r.begin, n * sizeof(char16_t));
        return out + n;
    }
    for (const char16_t* p = r.begin; p < r.end;) {
        if (*p != u'&') {
            *out++ = *p++;
            continue;
        }
        const NamedReference* ref = referenceAt(p + 1, r.end); // scanRegion found one here
        *out++ = ref->character;
        p += 1 + ref->name.size();
    }
    return out;
}

QString charactersOf(const Region& r)
{
    QString s(r.end - r.begin, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(s.data());
    s.truncate(writeCharacters(begin, r) - begin);
    return s;
}

// The region as the serializer writes its characters.
template <Mode M>
void appendSerialized(QString& out, const Region& r)
{
    if (r.canonical) {
        out.append(reinterpret_cast<const QChar*>(r.begin), r.end - r.begin);
        return;
    }
    for (const QChar c : charactersOf(r)) {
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

// The strings that entries do not share with the document, written into
// blocks of memory that many entries share: each string is a stretch of a
// block ended by its own NUL, and holds one reference to the block (a
// QString's data may start anywhere inside its block). A string that is
// changed while the block is shared gets a copy of its own, as any shared
// string does; a block goes when the last string in it goes. A few large
// allocations instead of one or more per entry keep reading and dropping
// large lists cheap (and their cost in proportion to the list).
class EntryStrings {
public:
    EntryStrings() = default;
    ~EntryStrings() { release(); }
    EntryStrings(const EntryStrings&) = delete;
    EntryStrings& operator=(const EntryStrings&) = delete;

    // Room for `capacity` more characters (NULs included) from the cursor
    // on, for the strings of one entry.
    void reserve(qsizetype capacity)
    {
        if (capacity == 0 || end_ - next_ >= capacity)
            return;
        release();
        const qsizetype size = std::max(capacity, kBlockCharacters);
        auto [header, data] = QTypedArrayData<char16_t>::allocate(size);
        Q_CHECK_PTR(header);
        header_ = header;
        next_ = data;
        end_ = data + size;
    }

    // Where the next string may be written.
    char16_t* cursor() const { return next_; }

    // A string of the characters `text`, already written at or after the
    // cursor; what follows it in the block is free again.
    QString take(QStringView text)
    {
        if (text.isEmpty())
            return QString();
        char16_t* const from = const_cast<char16_t*>(text.utf16());
        char16_t* const to = from + text.size();
        Q_ASSERT(from >= next_ && to < end_);
        *to = u'\0';
        next_ = to + 1;
        header_->ref();
        return QString(QString::DataPointer(header_, from, text.size()));
    }
    QString take(char16_t* from, char16_t* to) { return take(QStringView(from, to)); }

    // A string of a copy of `text`.
    QString copy(QStringView text)
    {
        Q_ASSERT(next_ + text.size() < end_);
        std::memcpy(next_, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        return take(next_, next_ + text.size());
    }

private:
    // 64 KiB: below the allocator's threshold for a mapping of its own.
    static constexpr qsizetype kBlockCharacters = 32 * 1024 - 64;

    void release()
    {
        if (header_ && !header_->deref())
            QTypedArrayData<char16_t>::deallocate(header_);
        header_ = nullptr;
        next_ = end_ = nullptr;
    }

    QTypedArrayData<char16_t>* header_ = nullptr;
    char16_t* next_ = nullptr;
    char16_t* end_ = nullptr;
};

template <std::size_t N>
inline bool expect(const char16_t*& p, const char16_t* end, const char16_t (&literal)[N])
{
    constexpr std::size_t length = N - 1;
    if (std::size_t(end - p) < length || std::memcmp(p, literal, length * sizeof(char16_t)) != 0)
        return false;
    p += length;
    return true;
}

// The first '<' in [p, end), or end.
inline const char16_t* findOpenAngle(const char16_t* p, const char16_t* end)
{
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16('<');
    while (end - p >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle));
        if (mask)
            return p + (__builtin_ctz(unsigned(mask)) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != u'<')
        ++p;
    return p;
}

// The parts of one entry in the source.
struct EntryParts {
    const char16_t* start = nullptr; // at "<div"
    const char16_t* end = nullptr;   // after the entry's last "</div>"
    Region id, href, link, date, title;
    std::vector<Region> lines; // of the comment, between its line breaks
};

// Reads the entry at `p` (at '<') into `e` and moves `p` past it; false
// when it is not in the form.
bool scanEntry(const char16_t*& p, const char16_t* end, EntryParts& e)
{
    e.start = p;
    if (!expect(p, end, u"<div id=\"") || !scanRegion<Mode::Attribute>(p, end, e.id)
        || !expect(p, end, u"\"><a href=\"") || !scanRegion<Mode::Attribute>(p, end, e.href)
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

// The document's block of memory, when its entries may share it: a string
// of characters that stand in the document as they are is then a stretch
// of the document's block holding one reference to it, like the strings of
// an EntryStrings block (but not followed by a NUL: it is read by its size).
using SharedBlock = QTypedArrayData<char16_t>;

QString sharedSlice(SharedBlock* block, const char16_t* from, const char16_t* to)
{
    if (from == to)
        return QString();
    block->ref();
    return QString(QString::DataPointer(block, const_cast<char16_t*>(from), to - from));
}

// The entry value of the parts that scanEntry read; returns the entry's
// comment key hash (entryCommentKeyHash). With `shared`, the block of the
// document that the parts lie in, every string whose characters stand in
// the document as they are shares that block; the others are written into
// the blocks of `strings`.
std::optional<std::size_t> buildEntry(const EntryParts& parts, NoteEntry& entry, SharedBlock* shared,
                                      EntryStrings& strings, bool withKey)
{
    const char16_t* const start = parts.start;
    const char16_t* const p = parts.end;
    const Region& id = parts.id;
    const Region& href = parts.href;
    const Region& link = parts.link;
    const Region& date = parts.date;
    const Region& title = parts.title;
    const std::vector<Region>& lines = parts.lines;

    bool canonicalComment = true;
    qsizetype commentSize = 0;
    for (const Region& r : lines) {
        canonicalComment = canonicalComment && r.canonical;
        commentSize += r.end - r.begin;
    }
    const bool canonical =
        canonicalComment && id.canonical && href.canonical && link.canonical && date.canonical && title.canonical;

    QString serialized; // the outer HTML when the source does not spell it as the serializer does
    if (!canonical) {
        serialized.reserve((p - start) + 64);
        serialized += u"<div id=\"";
        appendSerialized<Mode::Attribute>(serialized, id);
        serialized += u"\"><a href=\"";
        appendSerialized<Mode::Attribute>(serialized, href);
        serialized += u"\">";
        appendSerialized<Mode::Text>(serialized, link);
        serialized += u"</a>";
        appendSerialized<Mode::Text>(serialized, date);
        serialized += u"<div id=\"pgtit\">";
        appendSerialized<Mode::Text>(serialized, title);
        serialized += u"</div><div id=\"comment\">";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                serialized += u"<br>";
            appendSerialized<Mode::Text>(serialized, lines[i]);
        }
        serialized += u"</div></div>";
    }
    const QStringView html = canonical ? QStringView(start, p) : QStringView(serialized);

    // Which strings stand in the document as they are.
    const bool htmlShared = shared && canonical;
    auto asIs = [&](const Region& r) { return shared && !r.hasReferences; };
    const bool commentShared = shared && lines.size() == 1 && !lines.front().hasReferences;

    // Characters never grow when references are resolved, so the source
    // sizes bound every field written here; each string takes one more
    // place for its NUL.
    const qsizetype idSize = id.end - id.begin;
    const qsizetype dateSize = date.end - date.begin;
    qsizetype capacity = 0;
    if (!htmlShared)
        capacity += html.size() + 1;
    if (!asIs(id))
        capacity += idSize + 1;
    if (!asIs(href))
        capacity += (href.end - href.begin) + 1;
    capacity += std::max(asIs(date) ? 0 : dateSize, asIs(id) ? 0 : idSize) + 1;
    if (!asIs(title))
        capacity += (title.end - title.begin) + 1;
    if (!commentShared)
        capacity += commentSize + 1;
    strings.reserve(capacity);

    // A string of the characters `text`: a slice of the document when they
    // stand there, else taken from (or, when already taken, copied into)
    // the blocks of `strings`.
    auto inDocument = [&](QStringView text) {
        return shared && text.utf16() >= parts.start && text.utf16() + text.size() <= parts.end;
    };

    entry.html = htmlShared ? sharedSlice(shared, start, p) : strings.copy(html);

    char16_t* at = strings.cursor();
    QStringView idText;
    if (asIs(id)) {
        entry.id = sharedSlice(shared, id.begin, id.end);
        idText = QStringView(id.begin, id.end);
    } else {
        entry.id = strings.take(at, writeCharacters(at, id));
        idText = QStringView(entry.id);
    }

    if (asIs(href)) {
        entry.address = sharedSlice(shared, href.begin, href.end);
    } else {
        at = strings.cursor();
        entry.address = strings.take(at, writeCharacters(at, href));
    }

    QStringView afterLink;
    if (asIs(date)) {
        afterLink = QStringView(date.begin, date.end);
    } else {
        at = strings.cursor();
        afterLink = QStringView(at, writeCharacters(at, date));
    }
    const QStringView shown = entryDate(afterLink, idText);
    if (shown.isEmpty())
        entry.date = QString();
    else if (inDocument(shown))
        entry.date = sharedSlice(shared, shown.utf16(), shown.utf16() + shown.size());
    else if (shown.utf16() >= afterLink.utf16() && shown.utf16() < afterLink.utf16() + afterLink.size())
        entry.date = strings.take(shown);
    else
        entry.date = strings.copy(shown);

    if (asIs(title)) {
        const QStringView t = QStringView(title.begin, title.end).trimmed();
        entry.title = sharedSlice(shared, t.utf16(), t.utf16() + t.size());
    } else {
        at = strings.cursor();
        entry.title = strings.take(QStringView(at, writeCharacters(at, title)).trimmed());
    }

    if (commentShared) {
        const QStringView c = QStringView(lines.front().begin, lines.front().end).trimmed();
        entry.comment = sharedSlice(shared, c.utf16(), c.utf16() + c.size());
    } else {
        at = strings.cursor();
        char16_t* commentEnd = at;
        for (const Region& r : lines)
            commentEnd = writeCharacters(commentEnd, r);
        entry.comment = strings.take(QStringView(at, commentEnd).trimmed());
    }

    if (!withKey)
        return std::nullopt;
    // A comment that the serializer writes as it stands is its own key: its
    // markup holds nothing that the key's canonical form would rewrite.
    if (canonicalComment)
        return commentKeyHash(QStringView(lines.front().begin, lines.back().end));
    return entryCommentKeyHash(entry);
}

// The pool that builds the second half of a long list.
QThreadPool& buildPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace

namespace {

std::optional<OwnNotesDocument> readOwn(QStringView document, SharedBlock* shared, bool withKeys)
{
    const char16_t* const begin = document.utf16();
    const char16_t* const end = begin + document.size();
    EntryParts parts;
    // Text between entries (no markup) becomes text of the body; it does not
    // change how the entries parse.
    //
    // The first pass only checks the form and finds the entries, so that a
    // document that leaves the form, even at its very end, costs one quick
    // read and no entry built in vain before the parser takes over.
    std::vector<const char16_t*> starts;
    for (const char16_t* p = findOpenAngle(begin, end); p != end; p = findOpenAngle(p, end)) {
        starts.push_back(p);
        if (!scanEntry(p, end, parts))
            return std::nullopt;
    }
    OwnNotesDocument own;
    own.entries.resize(starts.size());
    if (withKeys)
        own.commentKeyHashes.resize(starts.size());
    auto build = [&](std::size_t first, std::size_t last) {
        EntryParts e;
        EntryStrings strings;
        for (std::size_t i = first; i < last; ++i) {
            const char16_t* p = starts[i];
            const bool inForm = scanEntry(p, end, e);
            Q_ASSERT(inForm);
            Q_UNUSED(inForm);
            const std::optional<std::size_t> key = buildEntry(e, own.entries[i], shared, strings, withKeys);
            if (withKeys)
                own.commentKeyHashes[i] = key;
        }
    };
    // Each entry is built on its own, so a long list is built in two halves
    // at once.
    constexpr std::size_t kSplitFrom = 4000;
    const std::size_t n = starts.size();
    if (n < kSplitFrom) {
        build(0, n);
    } else {
        const std::size_t half = n / 2;
        storage::runBeside(buildPool(), [&]() { build(0, half); }, [&]() { build(half, n); });
    }
    return own;
}

} // namespace

namespace {

// The block of memory that document's characters lie in, for entries to
// share; null for a text without a block of its own (a literal, raw data),
// which is not shared.
SharedBlock* sharedBlockOf(const QString& document)
{
    return const_cast<QString&>(document).data_ptr().d_ptr();
}

} // namespace

std::optional<OwnNotesDocument> readOwnNotesDocumentWithKeys(const QString& document)
{
    return readOwn(document, sharedBlockOf(document), true);
}

std::optional<NoteEntryList> readOwnNotesDocument(const QString& document)
{
    std::optional<OwnNotesDocument> own = readOwn(document, sharedBlockOf(document), false);
    if (!own)
        return std::nullopt;
    return std::move(own->entries);
}

std::optional<NoteEntryList> readOwnNotesDocument(QStringView document)
{
    std::optional<OwnNotesDocument> own = readOwn(document, nullptr, false);
    if (!own)
        return std::nullopt;
    return std::move(own->entries);
}

NoteEntryList splitNotesDocumentWithParser(const QString& document)
{
    NoteEntryList entries;
    const NoteElements elements = parseHtmlContent(document);
    for (const HtmlElement& e : elements)
        entries.push_back(noteEntryOf(e));
    return entries;
}

QString writeBackNoteEntries(const NoteEntryList& entries)
{
    if (entries.empty())
        return {};
    qsizetype total = qsizetype(entries.size()) - 1;
    for (const NoteEntry& e : entries)
        total += e.html.size();
    QString text(total, Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            *out++ = u'\n';
        const QString& html = entries[i].html;
        std::memcpy(out, html.constData(), std::size_t(html.size()) * sizeof(QChar));
        out += html.size();
    }
    return text;
}

} // namespace kestrova
