#include "core/notesfile/notes_file.h"

#include "core/crypto/aes_cbc.h"
#include "core/crypto/crypto_error.h"
#include "core/crypto/hmac_sha256.h"
#include "core/crypto/random_bytes.h"
#include "core/notesfile/base64.h"
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/base64_stages.h"
#include "core/notesfile/cipher_stages.h"
#include "core/notesfile/file_stages.h"
#include "core/notesfile/notes_file_frame.h"
#include "core/notesfile/text_stages.h"

#include <QFile>

#include <optional>

namespace kestrova {
namespace {

constexpr int kAesKeyLength = 32;
constexpr int kSaltLength = 16;

[[noreturn]] void fail(const QString& message)
{
    throw NotesFileError(message);
}

bool isVersion2(const NotesKeyParameters& parameters)
{
    return parameters.version == NotesFileV2::kVersion;
}

// The stages of a save, from the document's text to `out`: UTF-8, AES-CBC,
// (version 2: the MAC taken of the cipher text,) Base64, the frame.
void encryptTo(std::span<const QStringView> parts, const NotesFileKey& key, ByteSink& out)
{
    const NotesKeyParameters& parameters = key.parameters;
    const bool v2 = isVersion2(parameters);
    if (v2 && key.key.size() != NotesFileV2::kKeyMaterialLength)
        fail(QStringLiteral("key material is not 64 bytes"));
    const QByteArray iv = randomBytes(kAesIvLength);

    std::optional<MacStage> mac;
    FrameWriter frame(notesFileHead(parameters, iv),
                      [&]() { return notesFileTail(parameters, iv, mac ? mac->mac() : QByteArray()); }, out);
    Base64Encoder base64(frame);
    ByteSink* cipherText = &base64;
    if (v2) {
        mac.emplace(key.key.sliced(kAesKeyLength), iv, &base64);
        cipherText = &*mac;
    }
    CbcStage cipher(AesCbc::Encrypt, v2 ? key.key.first(kAesKeyLength) : key.key, iv, *cipherText);
    Utf8Encoder utf8(cipher);
    for (const QStringView part : parts)
        utf8.write(part);
    utf8.finish();
}

// The Base64 text of the cipher text and its IV, checked as far as they can
// be before any key is at hand.
struct CipherText {
    std::string_view base64;
    qsizetype length = 0;
    QByteArray iv;
};

CipherText cipherTextOf(const NotesFileFrame& frame, QByteArray iv)
{
    CipherText c{frame.member("data"), 0, std::move(iv)};
    if (!isCanonicalBase64(c.base64))
        fail(QStringLiteral("invalid Base64 in \"data\""));
    c.length = decodedBase64Length(c.base64);
    if (c.iv.size() != kAesIvLength)
        fail(QStringLiteral("iv is not 16 bytes"));
    if (c.length == 0)
        fail(QStringLiteral("data is empty"));
    if (c.length % kAesBlockLength != 0)
        fail(QStringLiteral("data is not a multiple of 16 bytes"));
    return c;
}

// The stages of a load, from the Base64 of the cipher text to the document:
// bytes, AES-CBC, strict UTF-8.
QString decryptToText(const CipherText& c, const QByteArray& key, const QString& badPadding)
{
    Utf8Decoder text(c.length);
    CbcStage cipher(AesCbc::Decrypt, key, c.iv, text);
    try {
        if (!decodeBase64To(c.base64, cipher))
            fail(QStringLiteral("invalid Base64 in \"data\""));
    } catch (const BadPaddingError&) {
        fail(badPadding);
    }
    if (!text.ok())
        fail(QStringLiteral("decrypted text is not valid UTF-8"));
    return text.takeText();
}

QString decryptVersion1(const NotesFileFrame& frame, const NotesKeyFor& keyFor)
{
    NotesKeyParameters parameters;
    parameters.salt = frame.base64Member("salt");
    // The key first: an error of its derivation comes before any error of
    // the other members.
    const QByteArray key = keyFor(parameters);
    const CipherText c = cipherTextOf(frame, frame.base64Member("iv"));
    return decryptToText(c, key, QStringLiteral("wrong key or damaged file (bad padding)"));
}

QString decryptVersion2(const NotesFileFrame& frame, const NotesKeyFor& keyFor)
{
    NotesKeyParameters parameters;
    parameters.version = NotesFileV2::kVersion;
    parameters.iterations = frame.iterations();
    parameters.salt = frame.base64Member("salt");
    QByteArray iv = frame.base64Member("iv");
    const QByteArray mac = frame.base64Member("mac");
    if (parameters.salt.size() != kSaltLength)
        fail(QStringLiteral("salt is not 16 bytes"));
    if (mac.size() != NotesFileV2::kMacLength)
        fail(QStringLiteral("mac is not 32 bytes"));
    const CipherText c = cipherTextOf(frame, std::move(iv));

    const QByteArray keyMaterial = keyFor(parameters);
    if (keyMaterial.size() != NotesFileV2::kKeyMaterialLength)
        fail(QStringLiteral("key material is not 64 bytes"));
    // The MAC over IV and cipher text is checked before anything is decrypted.
    MacStage check(keyMaterial.sliced(kAesKeyLength), c.iv, nullptr);
    decodeBase64To(c.base64, check);
    if (!equalConstantTime(check.mac(), mac))
        throw PassphraseMismatchError("wrong passphrase or changed file");
    return decryptToText(c, keyMaterial.first(kAesKeyLength), QStringLiteral("damaged file (bad padding)"));
}

} // namespace

WrittenNotesFile writeNotesFile(const QString& path, std::span<const QStringView> parts, const NotesFileKey& key)
{
    HashingFileWriter file(path);
    encryptTo(parts, key, file);
    file.commit();
    return {file.size(), file.sha256()};
}

QByteArray encryptNotesDocument(const QString& document, const NotesFileKey& key)
{
    // Room for one byte of UTF-8 per character, as a rule; more grows it.
    ByteArraySink out(base64Length(document.size() + kAesBlockLength) + 256);
    const QStringView parts[] = {document};
    encryptTo(parts, key, out);
    return out.take();
}

QString decryptNotesFile(QByteArrayView fileText, const NotesKeyFor& keyFor, int* version)
{
    std::optional<NotesFileFrame> frame;
    try {
        frame.emplace(fileText);
    } catch (const UnsupportedVersionError&) {
        if (version)
            *version = -1;
        throw;
    }
    if (version)
        *version = frame->version();
    if (frame->version() == NotesFileV2::kVersion)
        return decryptVersion2(*frame, keyFor);
    return decryptVersion1(*frame, keyFor);
}

QString decryptNotesFile(QByteArrayView fileText, const NotesFileKeys& keys, NotesFileKey* usedKey, int* version)
{
    return decryptNotesFile(
        fileText,
        [&](const NotesKeyParameters& parameters) {
            NotesFileKey key = keys.forFile(parameters);
            if (usedKey)
                *usedKey = key;
            return key.key;
        },
        version);
}

void refuseUnknownNotesFileVersion(const QString& path)
{
    try {
        // The writers' own forms need no parse.
        const std::optional<QByteArray> start = peekFileBytes(path, 64);
        if (!start || start->startsWith(R"({"data":")")
            || start->startsWith(R"({"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":)"))
            return;
        const std::optional<QByteArray> bytes = readFileBytes(path);
        if (!bytes)
            return;
        const NotesFileFrame frame(*bytes);
    } catch (const UnsupportedVersionError&) {
        throw;
    } catch (const NotesFileError&) {
        // not a notes file at all: it may be written over
    }
}

} // namespace kestrova
