#include "core/notesfile/notes_file.h"

#include "core/notesfile/storage_worker.h"
#include "core/json/json_depth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <openssl/evp.h>
#include <QThread>
#include <QRunnable>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <array>
#include <deque>
#include <exception>
#include <future>
#include <cstring>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kestrova {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeBase64Values()
{
    std::array<signed char, 256> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
    return values;
}
constexpr std::array<signed char, 256> kBase64Values = makeBase64Values();

qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// The decoded length of canonical Base64 text, or -1 when the length or the
// padding rules it out.
qsizetype decodedBase64Length(std::string_view text)
{
    if (text.size() % 4 != 0)
        return -1;
    if (text.empty())
        return 0;
    const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
    return qsizetype(text.size() / 4 * 3 - padding);
}

// The value of each Base64 character shifted into its place in a group of
// four (18, 12, 6, 0 bits); every other byte has the high bit set, so one
// test of the OR of a group finds any of them.
struct Base64Shifted {
    std::array<quint32, 256> at[4];
};
constexpr Base64Shifted makeBase64Shifted()
{
    Base64Shifted t{};
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 256; ++c) {
            const int v = kBase64Values[std::size_t(c)];
            t.at[k][std::size_t(c)] = v < 0 ? 0x80000000u : quint32(v) << (18 - 6 * k);
        }
    }
    return t;
}
constexpr Base64Shifted kBase64Shifted = makeBase64Shifted();

// Decodes canonical Base64 into out (decodedBase64Length bytes). out may be
// the very buffer of text, at or before its start: every write lands behind
// the read position.
bool decodeBase64Into(std::string_view text, char* out)
{
    if (decodedBase64Length(text) < 0)
        return false;
    if (text.empty())
        return true;
    const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
    auto* o = reinterpret_cast<unsigned char*>(out);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t wholeQuads = text.size() - (padding ? 4 : 0);
    const auto& t = kBase64Shifted.at;
    size_t i = 0;
    // Two groups (six bytes) at a time.
    for (; i + 8 <= wholeQuads; i += 8) {
        const quint32 v = t[0][in[i]] | t[1][in[i + 1]] | t[2][in[i + 2]] | t[3][in[i + 3]];
        const quint32 w = t[0][in[i + 4]] | t[1][in[i + 5]] | t[2][in[i + 6]] | t[3][in[i + 7]];
        if ((v | w) & 0x80000000u)
            return false;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
        o[3] = static_cast<unsigned char>(w >> 16);
        o[4] = static_cast<unsigned char>(w >> 8);
        o[5] = static_cast<unsigned char>(w);
        o += 6;
    }
    for (; i < wholeQuads; i += 4) {
        const quint32 v = t[0][in[i]] | t[1][in[i + 1]] | t[2][in[i + 2]] | t[3][in[i + 3]];
        if (v & 0x80000000u)
            return false;
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    if (padding) {
        const unsigned char* q = in + wholeQuads;
        const int a = kBase64Values[q[0]], b = kBase64Values[q[1]];
        const int c = padding == 1 ? kBase64Values[q[2]] : 0;
        if ((a | b | c) < 0)
            return false;
        // The bits beyond the last whole byte must be zero in canonical Base64.
        if ((padding == 2 && (b & 0x0f) != 0) || (padding == 1 && (c & 0x03) != 0))
            return false;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return true;
}

// The two Base64 characters of every 12-bit value, so that three bytes are
// written with two look-ups.
struct Base64Pairs {
    std::array<std::array<char, 2>, 4096> pair;
};
constexpr Base64Pairs makeBase64Pairs()
{
    Base64Pairs t{};
    for (int v = 0; v < 4096; ++v)
        t.pair[std::size_t(v)] = {kBase64Alphabet[v >> 6], kBase64Alphabet[v & 63]};
    return t;
}
constexpr Base64Pairs kBase64Pairs = makeBase64Pairs();


// ---- Start order of file access per path -------------------------------------
//
// Every save and load takes a ticket for its path when it starts (on the
// caller's thread) and accesses the file only when all earlier tickets of that
// path are finished. Tasks run on a FIFO pool, so an earlier ticket always runs
// (or has run) by the time a later one waits for it.
class PathTurns {
public:
    struct Ticket {
        QString key;
        quint64 number = 0;
    };

    Ticket take(const QString& path)
    {
        const QString key = pathKey(path);
        std::lock_guard lock(mutex_);
        return {key, queues_[key].next++};
    }

    void waitFor(const Ticket& t)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queues_.value(t.key).serving == t.number; });
    }

    void finish(const Ticket& t)
    {
        {
            std::lock_guard lock(mutex_);
            Queue& q = queues_[t.key];
            ++q.serving;
            if (q.serving == q.next)
                queues_.remove(t.key);
        }
        changed_.notify_all();
    }

private:
    struct Queue {
        quint64 next = 0;
        quint64 serving = 0;
    };

    static QString pathKey(const QString& path)
    {
        const QFileInfo info(path);
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : dir + QLatin1Char('/') + info.fileName();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    QHash<QString, Queue> queues_;
};

PathTurns& pathTurns()
{
    static PathTurns turns;
    return turns;
}

QThreadPool& storagePool()
{
    static QThreadPool pool;
    return pool;
}

using storage::OpenSslThreadStateRelease;
using storage::errorText;
using storage::fail;

std::string_view stringMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        fail(QStringLiteral("member \"%1\" is missing").arg(QLatin1String(name)));
    if (!it->is_string())
        fail(QStringLiteral("member \"%1\" is not a string").arg(QLatin1String(name)));
    return it->get_ref<const std::string&>();
}

bool isBase64Character(unsigned char c)
{
    return kBase64Values[c] >= 0 || c == '=';
}

// The members of a file in the writer's own compact form,
//   {"data":"B","iv":"B","salt":"B"}
// where every B holds only Base64 characters. Such a text is valid JSON whose
// string values are exactly the characters between the quotes, so it needs no
// general parse (which is slow for multi-megabyte strings). Anything else is
// left to the JSON parser.
struct CompactMembers {
    std::string_view data, iv, salt;
};

// Reads a compact file text from the front: fixed texts and runs of Base64
// characters.
struct CompactReader {
    std::string_view text;
    size_t at = 0;

    bool literal(std::string_view expected)
    {
        if (text.substr(at, expected.size()) != expected)
            return false;
        at += expected.size();
        return true;
    }
    std::string_view base64Run()
    {
        const size_t start = at;
#ifdef __SSE2__
        // Sixteen at a time: A-Z, a-z, 0-9, '+', '/' (0x2B-0x2F minus ',', '-', '.') and '='.
        const auto inRange = [](__m128i v, char lo, char hi) {
            return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(lo - 1))),
                                 _mm_cmplt_epi8(v, _mm_set1_epi8(char(hi + 1))));
        };
        while (text.size() - at >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            __m128i ok = _mm_or_si128(inRange(v, 'A', 'Z'), inRange(v, 'a', 'z'));
            ok = _mm_or_si128(ok, inRange(v, '0', '9'));
            ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('+')));
            ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
            ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('=')));
            if (_mm_movemask_epi8(ok) != 0xFFFF)
                break;
            at += 16;
        }
#endif
        while (at < text.size() && isBase64Character(static_cast<unsigned char>(text[at])))
            ++at;
        return text.substr(start, at - start);
    }
    // The closing brace, and nothing after it.
    bool end() { return literal(R"("})") && at == text.size(); }
};

std::optional<CompactMembers> matchCompactForm(std::string_view text)
{
    CompactReader r{text};
    CompactMembers m;
    if (!r.literal(R"({"data":")"))
        return std::nullopt;
    m.data = r.base64Run();
    if (!r.literal(R"(","iv":")"))
        return std::nullopt;
    m.iv = r.base64Run();
    if (!r.literal(R"(","salt":")"))
        return std::nullopt;
    m.salt = r.base64Run();
    if (!r.end())
        return std::nullopt;
    return m;
}

// The members of a version-2 file in the writer's own compact form,
//   {"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":N,"salt":"B","iv":"B","data":"B","mac":"B"}
// with N a whole number of at most 9 digits without a leading zero.
struct CompactMembersV2 {
    qint64 iterations = 0;
    std::string_view salt, iv, data, mac;
};

constexpr std::string_view kV2Head = R"({"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":)";

std::optional<CompactMembersV2> matchCompactFormV2(std::string_view text)
{
    CompactReader r{text};
    CompactMembersV2 m;
    if (!r.literal(kV2Head))
        return std::nullopt;
    const size_t digitsStart = r.at;
    while (r.at < text.size() && r.at - digitsStart < 10 && text[r.at] >= '0' && text[r.at] <= '9')
        m.iterations = m.iterations * 10 + (text[r.at++] - '0');
    const size_t digits = r.at - digitsStart;
    if (digits == 0 || digits > 9 || (digits > 1 && text[digitsStart] == '0'))
        return std::nullopt;
    if (!r.literal(R"(,"salt":")"))
        return std::nullopt;
    m.salt = r.base64Run();
    if (!r.literal(R"(","iv":")"))
        return std::nullopt;
    m.iv = r.base64Run();
    if (!r.literal(R"(","data":")"))
        return std::nullopt;
    m.data = r.base64Run();
    if (!r.literal(R"(","mac":")"))
        return std::nullopt;
    m.mac = r.base64Run();
    if (!r.end())
        return std::nullopt;
    return m;
}

// The version a parsed notes file declares: 1 without "v", 2 for "v":2;
// anything else throws UnsupportedVersionError.
int declaredVersion(const nlohmann::json& object)
{
    const auto it = object.find("v");
    if (it == object.end())
        return 1;
    if (it->is_number_integer() && it->get<qint64>() == NotesFileV2::kVersion)
        return NotesFileV2::kVersion;
    std::string shown = it->dump();
    if (shown.size() > 20)
        shown = shown.substr(0, 20) + "…";
    throw UnsupportedVersionError("notes file version " + shown + " is not supported by this program");
}

} // namespace

void refuseUnknownNotesFileVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.peek(qint64(kV2Head.size()));
    // The writers' own forms: version 1 starts with "data", version 2 with this head.
    if (head.startsWith(R"({"data":")") || head == QByteArrayView(kV2Head.data(), qsizetype(kV2Head.size())))
        return;
    const QByteArray bytes = file.readAll();
    nlohmann::json json;
    try {
        json = parseJsonWithDepthLimit(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const std::exception&) {
        return;
    }
    if (json.is_object())
        declaredVersion(json);
}

namespace {

// The whole file, or nullopt when it does not exist.
std::optional<QByteArray> readExistingFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        fail(QStringLiteral("cannot read the file: it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    return bytes;
}

} // namespace

QString keyText(const Settings& s, const QString& password)
{
    return s.keyTextPrefix + password + s.keyTextSuffix;
}

void appendBase64(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + base64Length(bytes.size()));
    char* o = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype whole = bytes.size() / 3 * 3;
    const auto& pairs = kBase64Pairs.pair;
    for (qsizetype i = 0; i < whole; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(o, pairs[v >> 12].data(), 2);
        std::memcpy(o + 2, pairs[v & 0xFFF].data(), 2);
        o += 4;
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest > 0) {
        const quint32 v = (quint32(in[whole]) << 16) | (rest == 2 ? quint32(in[whole + 1]) << 8 : 0);
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

std::optional<QByteArray> decodeBase64Strict(std::string_view text)
{
    const qsizetype length = decodedBase64Length(text);
    if (length < 0)
        return std::nullopt;
    QByteArray out(length, Qt::Uninitialized);
    if (!decodeBase64Into(text, out.data()))
        return std::nullopt;
    return out;
}

namespace {

QThreadPool& derivationPool();

// Decodes strict UTF-8 into `out`, which has room for bytes.size() units;
// returns the end, or null on an error.
QChar* decodeUtf8Into(QChar* out, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QChar* const end = decoder.appendToBuffer(out, bytes);
    return decoder.hasError() ? nullptr : end;
}

} // namespace

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    // A long text is decoded in two halves at once, split before a byte that
    // starts a character (a character is never split; a malformed one stays
    // malformed in its half). A byte order mark is kept wherever it stands.
    constexpr qsizetype kSplitFrom = 4 << 20;
    qsizetype split = -1;
    if (bytes.size() >= kSplitFrom) {
        for (qsizetype i = bytes.size() / 2, stop = i + 4; i < stop; ++i) {
            if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                split = i;
                break;
            }
        }
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    QString text(bytes.size(), Qt::Uninitialized);
    if (split < 0) {
        QChar* const end = decodeUtf8Into(text.data(), bytes);
        if (!end)
            return std::nullopt;
        text.truncate(end - text.constData());
        return text;
    }
    // The second half is decoded behind the place that the first half can
    // fill at most, then moved down to where the first half ended.
    QChar* const secondStart = text.data() + split;
    QChar* secondEnd = nullptr;
    QChar* firstEnd = nullptr;
    storage::runBeside(
        derivationPool(), [&]() { firstEnd = decodeUtf8Into(text.data(), bytes.first(split)); },
        [&]() { secondEnd = decodeUtf8Into(secondStart, bytes.sliced(split)); });
    if (!firstEnd || !secondEnd)
        return std::nullopt;
    const qsizetype secondSize = secondEnd - secondStart;
    std::memmove(firstEnd, secondStart, std::size_t(secondSize) * sizeof(QChar));
    text.truncate((firstEnd - text.constData()) + secondSize);
    return text;
}

QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt)
{
    QByteArray out;
    out.reserve(base64Length(data.ciphertext.size()) + base64Length(data.iv.size()) + base64Length(salt.size()) + 32);
    out.append("{\"data\":\"");
    appendBase64(out, data.ciphertext);
    out.append("\",\"iv\":\"");
    appendBase64(out, data.iv);
    out.append("\",\"salt\":\"");
    appendBase64(out, salt);
    out.append("\"}");
    return out;
}

namespace {

// Whether text holds a surrogate that is not half of a pair (QString::toUtf8
// writes '?' for it, an encoder a replacement character).
bool hasLoneSurrogate(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const __m128i bits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, bits), surrogate)))
            break;
        p += 8;
    }
    for (; p < end; ++p) {
        if (*p < 0xD800 || *p > 0xDFFF)
            continue;
        if (*p >= 0xDC00 || end - p < 2 || p[1] < 0xDC00 || p[1] > 0xDFFF)
            return true;
        ++p;
    }
    return false;
}

// SHA-256 of data that comes in pieces.
class Sha256 {
public:
    Sha256()
        : ctx_(EVP_MD_CTX_new())
    {
        if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(ctx_);
            fail(QStringLiteral("SHA-256 failed"));
        }
    }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(QByteArrayView data)
    {
        if (EVP_DigestUpdate(ctx_, data.data(), std::size_t(data.size())) != 1)
            fail(QStringLiteral("SHA-256 failed"));
    }
    QByteArray final()
    {
        QByteArray digest(32, Qt::Uninitialized);
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(ctx_, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 || length != 32)
            fail(QStringLiteral("SHA-256 failed"));
        return digest;
    }

private:
    EVP_MD_CTX* ctx_;
};

// A file replaced atomically: written to a temporary file beside it, which
// takes its place on commit() and is removed when it is not committed. A
// new file is readable by its owner only; a replaced file keeps its mode
// (QSaveFile carries it over).
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(const QString& path)
        : file_(path)
    {
        const bool created = !QFileInfo::exists(path);
        if (!file_.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the file: %1").arg(file_.errorString()));
        if (created && !file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file_.cancelWriting();
            fail(QStringLiteral("cannot write the file: cannot make it private: %1").arg(file_.errorString()));
        }
    }

    void write(QByteArrayView data)
    {
        if (file_.write(data.data(), data.size()) != data.size()) {
            // A short write (file size limit, full disk) may leave no error
            // on the device; errno still tells why.
            const int code = errno;
            const QString why = file_.error() != QFileDevice::NoError ? file_.errorString() : qt_error_string(code);
            file_.cancelWriting();
            fail(QStringLiteral("cannot write the file: %1").arg(why));
        }
    }

    void commit()
    {
        if (!file_.commit())
            fail(QStringLiteral("cannot write the file: %1").arg(file_.errorString()));
    }

private:
    QSaveFile file_;
};

} // namespace

struct NotesFileEncoder::State {
    QByteArray salt;
    QByteArray iv;
    Sink sink;
    std::optional<detail::CbcEncryptor> cipher;
    std::optional<detail::HmacSha256> mac;
    QByteArray utf8;       // one slice of a text as UTF-8
    QByteArray cipherText; // the cipher text of one slice
    QByteArray text;       // its Base64
    unsigned char carry[3] = {};
    int carried = 0;       // cipher bytes not yet in the Base64 (fewer than three)
    bool finished = false;
};

namespace {

// Bytes taken at once: the buffers stay small enough for the caches.
constexpr qsizetype kPlainSlice = 64 * 1024;
constexpr qsizetype kTextSlice = 32 * 1024; // UTF-16 code units, at most three bytes each

} // namespace

NotesFileEncoder::NotesFileEncoder(int version, const QByteArray& salt, int iterations, const QByteArray& key,
                                   const QByteArray& iv, Sink sink)
    : d_(std::make_unique<State>())
{
    d_->salt = salt;
    d_->iv = iv;
    d_->sink = std::move(sink);
    QByteArray head;
    if (version == NotesFileV2::kVersion) {
        if (key.size() != NotesFileV2::kKeyMaterialLength)
            fail(QStringLiteral("key material is not 64 bytes"));
        d_->cipher.emplace(key.first(CryptoService::kKeyLength), iv);
        d_->mac.emplace(key.sliced(CryptoService::kKeyLength));
        d_->mac->update(iv);
        head.append(kV2Head.data(), qsizetype(kV2Head.size()));
        head.append(QByteArray::number(iterations));
        head.append(",\"salt\":\"");
        appendBase64(head, salt);
        head.append("\",\"iv\":\"");
        appendBase64(head, iv);
        head.append("\",\"data\":\"");
    } else {
        d_->cipher.emplace(key, iv);
        head.append("{\"data\":\"");
    }
    d_->utf8.resize(3 * kTextSlice);
    d_->cipherText.resize(3 * kTextSlice + CryptoService::kBlockLength);
    d_->text.reserve(base64Length(d_->cipherText.size() + 3));
    d_->sink(head);
}

NotesFileEncoder::~NotesFileEncoder() = default;

void NotesFileEncoder::addUtf8(QByteArrayView bytes)
{
    Q_ASSERT(!d_->finished);
    while (!bytes.isEmpty()) {
        const QByteArrayView slice = bytes.first(std::min(bytes.size(), kPlainSlice));
        bytes = bytes.sliced(slice.size());
        const qsizetype n = d_->cipher->update(slice, d_->cipherText.data());
        addCipherText(QByteArrayView(d_->cipherText.constData(), n));
    }
}

void NotesFileEncoder::addText(QStringView text)
{
    if (hasLoneSurrogate(text)) {
        addUtf8(text.toUtf8()); // rare: toUtf8's own replacement
        return;
    }
    // Slices end between two characters, so each one converts on its own.
    QStringEncoder encoder(QStringEncoder::Utf8);
    while (!text.isEmpty()) {
        qsizetype n = std::min(text.size(), kTextSlice);
        if (n < text.size() && QChar::isHighSurrogate(text[n - 1].unicode()))
            --n;
        char* const end = encoder.appendToBuffer(d_->utf8.data(), text.first(n));
        addUtf8(QByteArrayView(d_->utf8.constData(), end - d_->utf8.constData()));
        text = text.sliced(n);
    }
}

void NotesFileEncoder::addCipherText(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (d_->mac)
        d_->mac->update(bytes);
    QByteArray& text = d_->text;
    text.resize(0); // keeps the buffer
    // A group of three begun by the last piece is completed first.
    if (d_->carried > 0) {
        while (d_->carried < 3 && !bytes.isEmpty()) {
            d_->carry[d_->carried++] = static_cast<unsigned char>(bytes.front());
            bytes = bytes.sliced(1);
        }
        if (d_->carried < 3)
            return;
        appendBase64(text, QByteArrayView(reinterpret_cast<const char*>(d_->carry), 3));
        d_->carried = 0;
    }
    const qsizetype whole = bytes.size() / 3 * 3;
    appendBase64(text, bytes.first(whole));
    for (qsizetype i = whole; i < bytes.size(); ++i)
        d_->carry[d_->carried++] = static_cast<unsigned char>(bytes[i]);
    d_->sink(text);
}

void NotesFileEncoder::finish()
{
    Q_ASSERT(!d_->finished);
    d_->finished = true;
    const qsizetype n = d_->cipher->finish(d_->cipherText.data());
    addCipherText(QByteArrayView(d_->cipherText.constData(), n));
    QByteArray tail;
    appendBase64(tail, QByteArrayView(reinterpret_cast<const char*>(d_->carry), d_->carried));
    if (d_->mac) {
        tail.append("\",\"mac\":\"");
        appendBase64(tail, d_->mac->final());
    } else {
        tail.append("\",\"iv\":\"");
        appendBase64(tail, d_->iv);
        tail.append("\",\"salt\":\"");
        appendBase64(tail, d_->salt);
    }
    tail.append("\"}");
    d_->sink(tail);
}

QByteArray sha256Of(QByteArrayView bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.final();
}

WrittenNotesFile writeNotesFileFromParts(const QString& path, std::span<const QStringView> parts,
                                         const QByteArray& salt, const QByteArray& key,
                                         std::optional<int> v2Iterations)
{
    AtomicFileWrite file(path);
    // This thread makes the text (UTF-8, cipher, Base64); the text is hashed
    // and written beside it as it comes. The queue does not bound the
    // maker: when no thread is free to write beside it, the writing runs
    // here after the making.
    struct Queue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<QByteArray> pieces;
        bool made = false;
    } queue;
    std::exception_ptr makeError;
    std::exception_ptr writeError;
    WrittenNotesFile written;
    Sha256 sha;
    auto make = [&]() {
        try {
            NotesFileEncoder encoder(v2Iterations ? NotesFileV2::kVersion : 1, salt, v2Iterations.value_or(0), key,
                                     CryptoService().generateIv(), [&queue](QByteArrayView text) {
                                         QByteArray piece(text.data(), text.size());
                                         {
                                             const std::lock_guard lock(queue.mutex);
                                             queue.pieces.push_back(std::move(piece));
                                         }
                                         queue.ready.notify_one();
                                     });
            for (const QStringView part : parts)
                encoder.addText(part);
            encoder.finish();
        } catch (...) {
            makeError = std::current_exception();
        }
        {
            const std::lock_guard lock(queue.mutex);
            queue.made = true;
        }
        queue.ready.notify_one();
    };
    auto write = [&]() {
        const OpenSslThreadStateRelease release;
        auto step = [&](auto&& work) {
            if (writeError)
                return; // the file is not committed; what the maker still makes is dropped
            try {
                work();
            } catch (...) {
                writeError = std::current_exception();
            }
        };
        for (;;) {
            std::unique_lock lock(queue.mutex);
            queue.ready.wait(lock, [&queue]() { return !queue.pieces.empty() || queue.made; });
            if (queue.pieces.empty())
                break;
            const QByteArray piece = std::move(queue.pieces.front());
            queue.pieces.pop_front();
            lock.unlock();
            step([&]() {
                sha.update(piece);
                file.write(piece);
                written.size += piece.size();
            });
        }
        step([&]() { written.sha256 = sha.final(); });
    };
    storage::runBeside(derivationPool(), make, write);
    if (makeError)
        std::rethrow_exception(makeError);
    if (writeError)
        std::rethrow_exception(writeError);
    file.commit();
    return written;
}

namespace {

// The file text that an encoder writes, in one buffer of its final size.
QByteArray encodeNotesFile(int version, const QByteArray& salt, int iterations, const QByteArray& key,
                           const QString& document)
{
    // Room for one byte of UTF-8 per character, as a rule; more grows it.
    QByteArray out;
    const qsizetype padded = (document.size() / CryptoService::kBlockLength + 1) * CryptoService::kBlockLength;
    out.reserve(base64Length(padded) + 256);
    NotesFileEncoder encoder(version, salt, iterations, key, CryptoService().generateIv(),
                             [&out](QByteArrayView text) { out.append(text); });
    encoder.addText(document);
    encoder.finish();
    return out;
}

} // namespace

QByteArray encryptNotesDocument(const QString& document, const QByteArray& salt, const QByteArray& key)
{
    return encodeNotesFile(1, salt, 0, key, document);
}

namespace {

QString decodeDocument(const QByteArray& plain)
{
    std::optional<QString> document = decodeUtf8Strict(plain);
    if (!document)
        fail(QStringLiteral("decrypted text is not valid UTF-8"));
    return std::move(*document);
}

void checkCipherText(const EncryptedData& encrypted)
{
    if (encrypted.iv.size() != CryptoService::kIvLength)
        fail(QStringLiteral("iv is not 16 bytes"));
    if (encrypted.ciphertext.isEmpty())
        fail(QStringLiteral("data is empty"));
    if (encrypted.ciphertext.size() % CryptoService::kBlockLength != 0)
        fail(QStringLiteral("data is not a multiple of 16 bytes"));
}

[[noreturn]] void invalidBase64(const char* name)
{
    fail(QStringLiteral("invalid Base64 in \"%1\"").arg(QLatin1String(name)));
}

QByteArray base64Of(std::string_view text, const char* name)
{
    std::optional<QByteArray> bytes = decodeBase64Strict(text);
    if (!bytes)
        invalidBase64(name);
    return std::move(*bytes);
}

// Decodes the Base64 run at view (inside fileText) and gives its bytes,
// leaving fileText empty. When fileText is the only owner of its buffer the
// bytes are decoded into the front of that buffer; when another owner still
// reads it (a hash of the file taken beside the decryption), into a new
// buffer of the final size, so that the shared one is never copied.
QByteArray decodeMember(QByteArray&& fileText, std::string_view view, const char* name)
{
    const qsizetype length = decodedBase64Length(view);
    if (length < 0)
        invalidBase64(name);
    if (!fileText.isDetached()) {
        QByteArray out(length, Qt::Uninitialized);
        if (!decodeBase64Into(view, out.data()))
            invalidBase64(name);
        fileText = QByteArray();
        return out;
    }
    const qsizetype offset = view.data() - fileText.constData();
    char* buffer = fileText.data();
    if (!decodeBase64Into(std::string_view(buffer + offset, view.size()), buffer))
        invalidBase64(name);
    fileText.truncate(length);
    return std::move(fileText);
}

// Threads that derive a key while the thread that asked for it decodes the
// file; they never wait for anything, so nesting cannot block them.
QThreadPool& derivationPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return pool;
}

// A key derived on derivationPool(); key() waits for it and throws what the
// derivation threw. It is always waited for, also when the caller fails
// first, since the derivation uses the caller's functions.
class BackgroundKey {
public:
    explicit BackgroundKey(std::function<QByteArray()> derive)
    {
        auto promise = std::make_shared<std::promise<QByteArray>>();
        result_ = promise->get_future();
        derivationPool().start([derive = std::move(derive), promise]() {
            // The thread's OpenSSL state is freed before the waiting thread
            // hears of the key: that thread may go on to end the process, and
            // a state freed after OpenSSL's clean-up at exit would leak.
            QByteArray key;
            std::exception_ptr error;
            {
                const OpenSslThreadStateRelease release;
                try {
                    key = derive();
                } catch (...) {
                    error = std::current_exception();
                }
            }
            if (error)
                promise->set_exception(error);
            else
                promise->set_value(std::move(key));
        });
    }
    ~BackgroundKey()
    {
        if (result_.valid())
            result_.wait();
    }
    BackgroundKey(const BackgroundKey&) = delete;
    BackgroundKey& operator=(const BackgroundKey&) = delete;

    QByteArray key() { return result_.get(); }
    // Throws the derivation's error, if any (waits for it).
    void rethrowError()
    {
        result_.wait();
        QByteArray ignored = result_.get();
        Q_UNUSED(ignored);
    }

private:
    std::future<QByteArray> result_;
};

QString decryptVersion1(QByteArray fileText, const std::optional<CompactMembers>& compact, nlohmann::json& json,
                        const KeyForSalt& keyForSalt)
{
    const QByteArray salt = base64Of(compact ? compact->salt : stringMember(json, "salt"), "salt");
    // The key is derived beside the decoding of the other members; an error
    // of the derivation comes first, as if it had run before them.
    BackgroundKey derivation([&keyForSalt, salt]() { return keyForSalt(salt); });

    EncryptedData encrypted;
    try {
        if (compact) {
            const std::string_view data = compact->data;
            encrypted.iv = base64Of(compact->iv, "iv");
            encrypted.ciphertext = decodeMember(std::move(fileText), data, "data");
        } else {
            fileText = QByteArray();
            encrypted.ciphertext = base64Of(stringMember(json, "data"), "data");
            encrypted.iv = base64Of(stringMember(json, "iv"), "iv");
            json = nullptr; // drop the parsed text before decrypting
        }
        checkCipherText(encrypted);
    } catch (...) {
        derivation.rethrowError();
        throw;
    }
    const QByteArray key = derivation.key();

    QByteArray plain;
    try {
        plain = CryptoService().decrypt(std::move(encrypted), key);
    } catch (const BadPaddingError&) {
        fail(QStringLiteral("wrong key or damaged file (bad padding)"));
    }
    return decodeDocument(plain);
}

QString decryptVersion2(QByteArray fileText, const std::optional<CompactMembersV2>& compact, nlohmann::json& json,
                        const KeyMaterialFor& keyMaterialFor)
{
    qint64 iterations = 0;
    if (compact) {
        iterations = compact->iterations;
    } else {
        if (stringMember(json, "kdf") != "PBKDF2-HMAC-SHA256")
            fail(QStringLiteral("unknown key derivation in \"kdf\""));
        const auto it = json.find("iter");
        if (it == json.end())
            fail(QStringLiteral("member \"iter\" is missing"));
        if (!it->is_number_integer())
            fail(QStringLiteral("member \"iter\" is not a whole number"));
        iterations = it->is_number_unsigned() ? qint64(std::min<quint64>(it->get<quint64>(), quint64(1) << 62))
                                              : it->get<qint64>();
    }
    if (iterations < NotesFileV2::kMinIterations || iterations > NotesFileV2::kMaxIterations)
        fail(QStringLiteral("iteration count %1 is outside %2 to %3")
                 .arg(iterations)
                 .arg(NotesFileV2::kMinIterations)
                 .arg(NotesFileV2::kMaxIterations));

    const QByteArray salt = base64Of(compact ? compact->salt : stringMember(json, "salt"), "salt");
    EncryptedData encrypted;
    encrypted.iv = base64Of(compact ? compact->iv : stringMember(json, "iv"), "iv");
    const QByteArray mac = base64Of(compact ? compact->mac : stringMember(json, "mac"), "mac");
    if (salt.size() != CryptoService::kSaltLength)
        fail(QStringLiteral("salt is not 16 bytes"));
    if (mac.size() != NotesFileV2::kMacLength)
        fail(QStringLiteral("mac is not 32 bytes"));
    if (compact) {
        const std::string_view data = compact->data;
        encrypted.ciphertext = decodeMember(std::move(fileText), data, "data");
    } else {
        fileText = QByteArray();
        encrypted.ciphertext = base64Of(stringMember(json, "data"), "data");
        json = nullptr;
    }
    checkCipherText(encrypted);

    const QByteArray keyMaterial = keyMaterialFor(salt, int(iterations));
    if (keyMaterial.size() != NotesFileV2::kKeyMaterialLength)
        fail(QStringLiteral("key material is not 64 bytes"));
    const QByteArray expected = detail::hmacSha256(keyMaterial.sliced(CryptoService::kKeyLength),
                                                   {encrypted.iv, encrypted.ciphertext});
    if (!detail::equalConstantTime(expected, mac))
        throw PassphraseMismatchError("wrong passphrase or changed file");

    QByteArray plain;
    try {
        plain = CryptoService().decrypt(std::move(encrypted), keyMaterial.first(CryptoService::kKeyLength));
    } catch (const BadPaddingError&) {
        fail(QStringLiteral("damaged file (bad padding)"));
    }
    return decodeDocument(plain);
}

} // namespace

QByteArray deriveNotesKeyV2(const QString& keyText, const QString& passphrase, const QByteArray& salt, int iterations)
{
    return detail::pbkdf2HmacSha256((keyText + passphrase).toUtf8(), salt, iterations,
                                    NotesFileV2::kKeyMaterialLength);
}

QByteArray formatNotesFileV2(const EncryptedData& data, const QByteArray& salt, int iterations, const QByteArray& mac)
{
    QByteArray out;
    out.reserve(base64Length(data.ciphertext.size()) + 160);
    out.append(kV2Head.data(), qsizetype(kV2Head.size()));
    out.append(QByteArray::number(iterations));
    out.append(",\"salt\":\"");
    appendBase64(out, salt);
    out.append("\",\"iv\":\"");
    appendBase64(out, data.iv);
    out.append("\",\"data\":\"");
    appendBase64(out, data.ciphertext);
    out.append("\",\"mac\":\"");
    appendBase64(out, mac);
    out.append("\"}");
    return out;
}

QByteArray encryptNotesDocumentV2(const QString& document, const QByteArray& salt, int iterations,
                                  const QByteArray& keyMaterial)
{
    return encodeNotesFile(NotesFileV2::kVersion, salt, iterations, keyMaterial, document);
}

QString decryptNotesFile(QByteArray fileText, const KeyForSalt& keyForSalt)
{
    return decryptNotesFile(std::move(fileText), keyForSalt, [](const QByteArray&, int) -> QByteArray {
        throw PassphraseRequiredError("the file is protected by a passphrase");
    });
}

QString decryptNotesFile(QByteArray fileText, const KeyForSalt& keyForSalt, const KeyMaterialFor& keyMaterialFor,
                         int* version)
{
    const std::string_view text(fileText.constData(), size_t(fileText.size()));
    const std::optional<CompactMembers> compact = matchCompactForm(text);
    const std::optional<CompactMembersV2> compactV2 = compact ? std::nullopt : matchCompactFormV2(text);
    nlohmann::json json;
    int found = compact ? 1 : compactV2 ? NotesFileV2::kVersion : 0;
    if (!found) {
        try {
            json = parseJsonWithDepthLimit(text);
        } catch (const nlohmann::json::parse_error& e) {
            fail(QStringLiteral("not valid JSON (at byte %1)").arg(e.byte));
        } catch (const nlohmann::json::out_of_range&) {
            fail(QStringLiteral("not valid JSON (a number out of range)"));
        } catch (const JsonTooDeepError& e) {
            fail(QStringLiteral("not a notes file: %1").arg(QLatin1String(e.what())));
        }
        if (!json.is_object())
            fail(QStringLiteral("not a JSON object"));
        try {
            found = declaredVersion(json);
        } catch (const UnsupportedVersionError&) {
            if (version)
                *version = -1;
            throw;
        }
    }
    if (version)
        *version = found;
    if (found == 1)
        return decryptVersion1(std::move(fileText), compact, json, keyForSalt);
    return decryptVersion2(std::move(fileText), compactV2, json, keyMaterialFor);
}

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    AtomicFileWrite file(path);
    file.write(data);
    file.commit();
}

QFuture<SaveResult> saveNotesFile(const QString& path, const QString& keyText, const QString& document,
                                  const std::optional<QString>& passphrase)
{
    const PathTurns::Ticket ticket = pathTurns().take(path);
    return QtConcurrent::run(&storagePool(), [path, keyText, document, passphrase, ticket]() {
        const OpenSslThreadStateRelease release;
        SaveResult result;
        QByteArray fileText;
        const int version = passphrase ? NotesFileV2::kVersion : 1;
        try {
            const CryptoService crypto;
            const QByteArray salt = crypto.generateSalt();
            if (version == 1) {
                result.key = crypto.deriveKey(keyText, salt);
                fileText = encryptNotesDocument(document, salt, result.key);
            } else {
                if (passphrase->isEmpty())
                    fail(QStringLiteral("the passphrase is empty"));
                result.key = deriveNotesKeyV2(keyText, *passphrase, salt, NotesFileV2::kIterations);
                fileText = encryptNotesDocumentV2(document, salt, NotesFileV2::kIterations, result.key);
            }
        } catch (const std::exception& e) {
            result.error = errorText(e);
        }

        pathTurns().waitFor(ticket);
        if (result.error.isEmpty()) {
            try {
                refuseUnknownNotesFileVersion(path);
                writeFileAtomically(path, fileText);
                result.ok = true;
                result.version = version;
            } catch (const std::exception& e) {
                result.error = errorText(e);
            }
        }
        pathTurns().finish(ticket);
        return result;
    });
}

QFuture<LoadResult> loadNotesFile(const QString& path, const QString& keyText,
                                  const std::optional<QString>& passphrase)
{
    const PathTurns::Ticket ticket = pathTurns().take(path);
    return QtConcurrent::run(&storagePool(), [path, keyText, passphrase, ticket]() {
        const OpenSslThreadStateRelease release;
        LoadResult result;
        std::optional<QByteArray> fileText;
        pathTurns().waitFor(ticket);
        try {
            fileText = readExistingFile(path);
        } catch (const std::exception& e) {
            result.error = errorText(e);
        }
        pathTurns().finish(ticket);
        if (!result.error.isEmpty())
            return result;
        if (!fileText) {
            result.status = LoadResult::Missing;
            return result;
        }

        try {
            result.document = decryptNotesFile(
                std::move(*fileText),
                [&](const QByteArray& salt) {
                    result.key = CryptoService().deriveKey(keyText, salt);
                    return *result.key;
                },
                [&](const QByteArray& salt, int iterations) {
                    if (!passphrase || passphrase->isEmpty())
                        throw PassphraseRequiredError("the file is protected by a passphrase");
                    result.key = deriveNotesKeyV2(keyText, *passphrase, salt, iterations);
                    return *result.key;
                },
                &result.version);
            result.status = LoadResult::Loaded;
        } catch (const PassphraseRequiredError& e) {
            result.status = LoadResult::PassphraseNeeded;
            result.error = errorText(e);
        } catch (const PassphraseMismatchError& e) {
            result.status = LoadResult::PassphraseWrong;
            result.error = errorText(e);
        } catch (const std::exception& e) {
            result.status = LoadResult::Failed;
            result.document.clear();
            result.error = errorText(e);
        }
        return result;
    });
}

} // namespace kestrova
