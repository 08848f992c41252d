/*
 * Stores a notes document as an encrypted JSON file and reads it back, on a thread pool. A save
 * makes a new salt, derives the key, encrypts, and formats three Base64 members; a load parses
 * these, derives the key from the stored salt, decrypts and checks the UTF-8. Helpers report
 * failure by throwing, and the tasks turn exceptions into the error text of their result. Saves
 * and loads of one path share a ticket queue, which orders their file access by the order of the
 * calls.
 */
#include "core/notes_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace kestrova {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time as the inverse of the alphabet. Bytes outside it, '=' included, map to -1,
// which the decoder tests by sign.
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
    // Rounds up to whole groups of three bytes: 3 bytes give 4 characters, 4 bytes give 8.
    return (bytes + 2) / 3 * 4;
}

// ---- Start order of file access per path -------------------------------------
//
// Every save and load takes a ticket for its path when it starts (on the
// caller's thread) and accesses the file only when all earlier tickets of that
// path are finished. Tasks run on a FIFO pool, so an earlier ticket always runs
// (or has run) by the time a later one waits for it.
class PathTurns {
public:
    // Must be passed to finish exactly once, also when the work failed; otherwise later tickets of
    // the same path wait forever.
    struct Ticket {
        QString key;
        quint64 number = 0;
    };

    Ticket take(const QString& path)
    {
        const QString key = pathKey(path);
        std::lock_guard lock(mutex_);
        // The first ticket of a path creates its queue, with both counters at 0, so it is served
        // at once.
        return {key, queues_[key].next++};
    }

    void waitFor(const Ticket& t)
    {
        std::unique_lock lock(mutex_);
        // The predicate is evaluated under the lock, so a finish that happened before the wait
        // began is not missed.
        changed_.wait(lock, [&] { return queues_.value(t.key).serving == t.number; });
    }

    void finish(const Ticket& t)
    {
        {
            std::lock_guard lock(mutex_);
            Queue& q = queues_[t.key];
            ++q.serving;
            // Equal counters mean that no ticket is outstanding. Removing the queue keeps the hash
            // from growing with old paths, and numbering can restart at 0 because nobody holds an
            // old number.
            if (q.serving == q.next)
                queues_.remove(t.key);
        }
        // Waiters of all paths share one condition variable, so waking a single one could wake a
        // task whose turn has not come and leave the right one asleep.
        changed_.notify_all();
    }

private:
    struct Queue {
        quint64 next = 0;
        quint64 serving = 0;
    };

    // Resolves links in the directory but not in the file name, since the file may not exist yet.
    // Two spellings of one directory thus share a queue. When the directory itself cannot be
    // resolved, the cleaned absolute path serves as the key.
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

// A separate pool, because tasks may block in waitFor and would otherwise hold up threads of the
// global pool.
QThreadPool& storagePool()
{
    static QThreadPool pool;
    return pool;
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

[[noreturn]] void fail(const QString& message)
{
    throw NotesFileError(message.toStdString());
}

// The reference points into `object` and is valid only while that JSON value lives unchanged.
const std::string& stringMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        fail(QStringLiteral("member \"%1\" is missing").arg(QLatin1String(name)));
    if (!it->is_string())
        fail(QStringLiteral("member \"%1\" is not a string").arg(QLatin1String(name)));
    return it->get_ref<const std::string&>();
}

QByteArray base64Member(const nlohmann::json& object, const char* name)
{
    std::optional<QByteArray> bytes = decodeBase64Strict(stringMember(object, name));
    if (!bytes)
        fail(QStringLiteral("invalid Base64 in \"%1\"").arg(QLatin1String(name)));
    return std::move(*bytes);
}

// The whole file, or nullopt when it does not exist.
std::optional<QByteArray> readExistingFile(const QString& path)
{
    // A missing file is an ordinary outcome for the caller, so it is told apart from a file that
    // exists but cannot be read.
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        fail(QStringLiteral("cannot read the file: it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll has no error return of its own; without this check a failed read would pass for a
    // shorter file.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    return bytes;
}

} // namespace

QString keyText(const Settings& s, const QString& password)
{
    return s.keyTextPrefix + password + s.keyTextSuffix;
}

// Grows `out` once and writes straight into the new space. `bytes` must not view the buffer of
// `out`, because the resize may move it.
void appendBase64(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + base64Length(bytes.size()));
    char* o = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype whole = bytes.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = kBase64Alphabet[v & 63];
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest > 0) {
        // One or two bytes remain, and the missing ones count as zero. The single byte 77 gives
        // the values 19 and 16, then two padding signs: "TQ==".
        const quint32 v = (quint32(in[whole]) << 16) | (rest == 2 ? quint32(in[whole + 1]) << 8 : 0);
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

// Accepts just the canonical spelling: full groups of four, no white space, padding only at the
// end. Empty text decodes to empty bytes, which is not a failure.
std::optional<QByteArray> decodeBase64Strict(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return QByteArray();
    // The length is at least 4 here, so looking at the last two characters is in range.
    const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
    QByteArray out(qsizetype(text.size() / 4 * 3 - padding), Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // A padded last group is left for the block below, because '=' has no value in the table and
    // would be refused in this loop.
    const size_t wholeQuads = text.size() - (padding ? 4 : 0);
    for (size_t i = 0; i < wholeQuads; i += 4) {
        const int a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]], c = kBase64Values[in[i + 2]],
                  d = kBase64Values[in[i + 3]];
        // The OR of the four values is negative exactly when one of them is -1, so one test covers
        // the group.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    if (padding) {
        const unsigned char* q = in + wholeQuads;
        const int a = kBase64Values[q[0]], b = kBase64Values[q[1]];
        const int c = padding == 1 ? kBase64Values[q[2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        // The bits beyond the last whole byte must be zero in canonical Base64.
        if ((padding == 2 && (b & 0x0f) != 0) || (padding == 1 && (c & 0x03) != 0))
            return std::nullopt;
        // For "TQ==", 19 and 16 give the byte 77. "TR==" would give the same byte, but its value
        // 17 has a low bit set and was refused above.
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of input kept for a next
    // call. ConvertInitialBom keeps a leading byte order mark as a character, so the text matches
    // the bytes in full.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt)
{
    QByteArray out;
    // The fixed JSON text takes 29 bytes, so the reserve of 32 covers it and the buffer is not
    // reallocated while appending. The values need no escaping, as Base64 contains neither quotes
    // nor backslashes.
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

QByteArray encryptNotesDocument(const QString& document, const QByteArray& salt, const QByteArray& key)
{
    // Copies alive at most: the document, its UTF-8 bytes and the padded
    // buffer (encrypted in place); then the document, cipher text and file text.
    QByteArray plain = document.toUtf8();
    EncryptedData encrypted = CryptoService().encrypt(plain, key);
    plain = QByteArray();
    return formatNotesFile(encrypted, salt);
}

// Throws NotesFileError for malformed content; exceptions from `keyForSalt` pass through. The
// callback runs once the salt is decoded and before the other members are looked at, so a key may
// have been derived even when the file is then refused.
QString decryptNotesFile(const QByteArray& fileText, const KeyForSalt& keyForSalt)
{
    nlohmann::json json;
    try {
        // Parses by pointer range, so the text is not copied first.
        json = nlohmann::json::parse(fileText.constData(), fileText.constData() + fileText.size());
    } catch (const nlohmann::json::parse_error& e) {
        fail(QStringLiteral("not valid JSON (at byte %1)").arg(e.byte));
    }
    if (!json.is_object())
        fail(QStringLiteral("not a JSON object"));

    const QByteArray key = keyForSalt(base64Member(json, "salt"));

    EncryptedData encrypted;
    encrypted.ciphertext = base64Member(json, "data");
    encrypted.iv = base64Member(json, "iv");
    json = nullptr; // drop the parsed text before decrypting

    // The lengths are checked before decryption, so that a malformed file gets a precise message
    // rather than one about the key.
    if (encrypted.iv.size() != CryptoService::kIvLength)
        fail(QStringLiteral("iv is not 16 bytes"));
    if (encrypted.ciphertext.isEmpty())
        fail(QStringLiteral("data is empty"));
    if (encrypted.ciphertext.size() % CryptoService::kBlockLength != 0)
        fail(QStringLiteral("data is not a multiple of 16 bytes"));

    QByteArray plain;
    try {
        plain = CryptoService().decrypt(encrypted, key);
    } catch (const BadPaddingError&) {
        fail(QStringLiteral("wrong key or damaged file (bad padding)"));
    }
    encrypted.ciphertext = QByteArray();

    // A wrong key can by chance leave valid padding, and the resulting bytes are then mostly
    // stopped here.
    std::optional<QString> text = decodeUtf8Strict(plain);
    if (!text)
        fail(QStringLiteral("decrypted text is not valid UTF-8"));
    return std::move(*text);
}

// QSaveFile writes to a temporary file and replaces the target in commit. Until then an existing
// file keeps its old content, and leaving by an exception discards the temporary one.
void writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the file: %1").arg(file.errorString()));
    if (file.write(data) != data.size()) {
        // A short write (file size limit, full disk) may leave no error on
        // the device; errno still tells why.
        const int code = errno;
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(code);
        file.cancelWriting();
        fail(QStringLiteral("cannot write the file: %1").arg(why));
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write the file: %1").arg(file.errorString()));
}

QFuture<SaveResult> saveNotesFile(const QString& path, const QString& keyText, const QString& document)
{
    // Taken before the task is queued, so the order of the calls decides and not the order in
    // which threads get going.
    const PathTurns::Ticket ticket = pathTurns().take(path);
    return QtConcurrent::run(&storagePool(), [path, keyText, document, ticket]() {
        SaveResult result;
        QByteArray fileText;
        // Key derivation and encryption come before the wait, so they can run beside other tasks
        // of the same path. Exceptions are kept in the result, because the ticket must be finished
        // on this path too.
        try {
            const CryptoService crypto;
            const QByteArray salt = crypto.generateSalt();
            result.key = crypto.deriveKey(keyText, salt);
            fileText = encryptNotesDocument(document, salt, result.key);
        } catch (const std::exception& e) {
            result.error = errorText(e);
        }

        pathTurns().waitFor(ticket);
        // After a failed encryption nothing is written and the existing file stays, but the turn
        // is still waited for and passed on.
        if (result.error.isEmpty()) {
            try {
                writeFileAtomically(path, fileText);
                result.ok = true;
            } catch (const std::exception& e) {
                result.error = errorText(e);
            }
        }
        pathTurns().finish(ticket);
        return result;
    });
}

QFuture<LoadResult> loadNotesFile(const QString& path, const QString& keyText)
{
    const PathTurns::Ticket ticket = pathTurns().take(path);
    return QtConcurrent::run(&storagePool(), [path, keyText, ticket]() {
        LoadResult result;
        std::optional<QByteArray> fileText;
        // The wait comes before the read, so a load started after a save sees what that save left
        // on disk.
        pathTurns().waitFor(ticket);
        try {
            fileText = readExistingFile(path);
        } catch (const std::exception& e) {
            result.error = errorText(e);
        }
        // The turn ends as soon as the bytes are in memory; later saves need not wait for key
        // derivation and decryption.
        pathTurns().finish(ticket);
        if (!result.error.isEmpty())
            return result;
        if (!fileText) {
            result.status = LoadResult::Missing;
            return result;
        }

        try {
            // The salt is known only once the file is parsed, so the key is derived inside the
            // callback. It is also stored in the result, where it remains even if decryption then
            // fails.
            result.document = decryptNotesFile(*fileText, [&](const QByteArray& salt) {
                result.key = CryptoService().deriveKey(keyText, salt);
                return *result.key;
            });
            result.status = LoadResult::Loaded;
        } catch (const std::exception& e) {
            result.status = LoadResult::Failed;
            result.document.clear();
            result.error = errorText(e);
        }
        return result;
    });
}

} // namespace kestrova
