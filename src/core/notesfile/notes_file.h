#pragma once
// The encrypted notes file, in one of two versions.
//
// Version 1 (no passphrase): a JSON object {"data":"…","iv":"…","salt":"…"}
// whose members are standard Base64 of the AES-256-CBC cipher text of the
// notes list document (UTF-8, PKCS#7), of its IV, and of the PBKDF2 salt of
// the key. The key is derived from the key text: prefix + password + suffix,
// where the password is the file's base name. It has no member "v".
//
// Version 2 (with a passphrase): the JSON object
//   {"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":600000,"salt":"…","iv":"…","data":"…","mac":"…"}
// in this member order when written. 64 bytes of key material are derived
// with PBKDF2-HMAC-SHA256 (salt, iter iterations) from the UTF-8 bytes of
// key text + passphrase; bytes 0-31 are the AES-256-CBC key, bytes 32-63 the
// HMAC-SHA256 key, and mac is HMAC-SHA256 over the IV followed by the cipher
// text. The MAC is checked, in constant time, before anything is decrypted.
//
// A file with any other "v" is refused when read and never written over.
//
// Nothing here logs; callers report the outcome themselves.
#include "core/crypto/crypto_service.h"
#include "core/config/settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace kestrova {

// A notes file that cannot be read or written; the message says why.
class NotesFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version-2 file was read without a passphrase.
class PassphraseRequiredError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// A version-2 file whose MAC does not match: the passphrase is wrong or the
// file was changed (the two cannot be told apart).
class PassphraseMismatchError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// A notes file of a version this program does not know.
class UnsupportedVersionError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// prefix + password + suffix, the text from which a notes file's key is derived.
QString keyText(const Settings& s, const QString& password);

// The parameters of version 2.
struct NotesFileV2 {
    static constexpr int kVersion = 2;
    static constexpr int kIterations = 600000;          // written
    static constexpr int kMinIterations = 100000;       // accepted when read
    static constexpr int kMaxIterations = 10000000;
    static constexpr int kKeyMaterialLength = 64;       // AES key, then HMAC key
    static constexpr int kMacLength = 32;
};

// The version-2 key material: PBKDF2-HMAC-SHA256 of the UTF-8 bytes of
// keyText + passphrase, 64 bytes.
QByteArray deriveNotesKeyV2(const QString& keyText, const QString& passphrase, const QByteArray& salt,
                            int iterations = NotesFileV2::kIterations);

// ---- Asynchronous save and load -------------------------------------------

struct SaveResult {
    bool ok = false;
    QString error;  // why the save failed (empty on success)
    QByteArray key; // the derived key (version 2: the key material), if the derivation ran
    int version = 0; // the version written (1 or 2) when ok
};

// Encrypts document (new salt, new key, new IV) and replaces the file at path
// atomically. Without a passphrase the file is written in version 1, with one
// (not empty) in version 2. Runs off the calling thread. Saves and loads of
// one path keep their start order for the file access: a save's write waits
// for every save or load of that path started before it, even if its key
// derivation finished first. The future finishes when the file is written or
// the save failed; a failed save leaves the previous file untouched. An
// existing file of an unknown version is never replaced (the save fails).
QFuture<SaveResult> saveNotesFile(const QString& path, const QString& keyText, const QString& document,
                                  const std::optional<QString>& passphrase = std::nullopt);

struct LoadResult {
    enum Status {
        Loaded,
        Missing,
        Failed,
        PassphraseNeeded, // a version-2 file and no (or an empty) passphrase was given
        PassphraseWrong,  // a version-2 file whose MAC does not match: wrong passphrase or changed file
    };
    Status status = Failed;
    QString document;               // the decrypted document when Loaded
    QString error;                  // why the load did not succeed (empty when Loaded or Missing)
    std::optional<QByteArray> key;  // set once the salt was read and the key derived,
                                    // even if a later step failed (version 2: the key material)
    int version = 0;                // 1 or 2 once the file's version is known, -1 for a
                                    // version this program does not know, 0 otherwise
};

// Reads, checks and decrypts the notes file at path; a version-2 file with
// passphrase. A file that does not exist gives Missing; a version-2 file
// without a passphrase PassphraseNeeded (no key is derived), and with a
// passphrase that does not match PassphraseWrong; every other failure gives
// Failed with an error text. Reads the file after the saves of that path
// started before it have finished. Runs off the calling thread.
QFuture<LoadResult> loadNotesFile(const QString& path, const QString& keyText,
                                  const std::optional<QString>& passphrase = std::nullopt);

// ---- Synchronous building blocks ------------------------------------------

// The compact file text: {"data":"…","iv":"…","salt":"…"}, in that order,
// without white space or a line end.
QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt);

// Encrypts the UTF-8 bytes of document under key (fresh IV) and formats the
// file text with salt, the salt from which key was derived.
QByteArray encryptNotesDocument(const QString& document, const QByteArray& salt, const QByteArray& key);

// The version-2 file text for a cipher text, its IV and salt, the iteration
// count and the MAC, members in the written order, compact.
QByteArray formatNotesFileV2(const EncryptedData& data, const QByteArray& salt, int iterations, const QByteArray& mac);

// Encrypts the UTF-8 bytes of document in version 2 under keyMaterial (64
// bytes, derived from salt with iterations; fresh IV) and formats the file text.
QByteArray encryptNotesDocumentV2(const QString& document, const QByteArray& salt, int iterations,
                                  const QByteArray& keyMaterial);

// The text of a notes file made piece by piece while the document comes,
// never held whole: the head at once, the Base64 of the cipher text as it
// is made, the tail on finish(). Each piece of text goes to the sink in
// order. The text is that of formatNotesFile (version 1: `key` is the AES
// key) or formatNotesFileV2 (version 2: `key` is the key material, derived
// with `iterations`) for the whole cipher text of the bytes under `iv`.
// Throws on a bad key or key material. encryptNotesDocument and
// encryptNotesDocumentV2 make their text with it.
class NotesFileEncoder {
public:
    using Sink = std::function<void(QByteArrayView text)>;
    NotesFileEncoder(int version, const QByteArray& salt, int iterations, const QByteArray& key, const QByteArray& iv,
                     Sink sink);
    ~NotesFileEncoder();
    NotesFileEncoder(const NotesFileEncoder&) = delete;
    NotesFileEncoder& operator=(const NotesFileEncoder&) = delete;

    // More of the document's UTF-8 bytes.
    void addUtf8(QByteArrayView bytes);
    // More of the document, as the bytes that QString::toUtf8 gives for
    // `text` on its own.
    void addText(QStringView text);
    // The last block of cipher text and the tail; nothing may follow.
    void finish();

private:
    void addCipherText(QByteArrayView bytes);

    struct State;
    std::unique_ptr<State> d_;
};

// SHA-256 of bytes (32 bytes); throws if it fails.
QByteArray sha256Of(QByteArrayView bytes);

// What writeNotesFileFromParts wrote.
struct WrittenNotesFile {
    qsizetype size = 0;  // bytes of the file
    QByteArray sha256;   // of the file's text
};

// Writes the notes file of the document made of `parts` (each as
// NotesFileEncoder::addText takes it) at path, replacing it atomically, under
// a fresh IV: version 1 with `key`, or version 2 with `v2Iterations` and the
// key material. The file's text is hashed as it is written and is never
// held in memory whole. Throws on failure; the file at path is then as it
// was. Does not take the path's turn: the caller holds the file's lock.
WrittenNotesFile writeNotesFileFromParts(const QString& path, std::span<const QStringView> parts,
                                         const QByteArray& salt, const QByteArray& key,
                                         std::optional<int> v2Iterations);

// Gives the key for the salt read from a file (normally CryptoService::deriveKey
// of the key text).
using KeyForSalt = std::function<QByteArray(const QByteArray& salt)>;
// Gives the version-2 key material for the salt and iteration count read from
// a file (normally deriveNotesKeyV2); throws PassphraseRequiredError when
// there is no passphrase.
using KeyMaterialFor = std::function<QByteArray(const QByteArray& salt, int iterations)>;

// Parses a notes file text and decrypts its document. Accepts the members in
// any order, with white space, and ignores further members. keyForSalt runs
// once the salt has been read, on another thread while the other members
// are examined; an error it throws comes before any error of theirs, and it
// has always finished when this returns or throws.
// Throws NotesFileError (or an error of keyForSalt) on any failure; a
// version-2 file gives PassphraseRequiredError.
// Works in the buffer of fileText when it is handed over (std::move) and not
// shared; a shared buffer is only read.
QString decryptNotesFile(QByteArray fileText, const KeyForSalt& keyForSalt);

// The same for both versions. A version-2 file's "kdf", "iter" (within the
// accepted range) and the lengths of salt, IV and MAC are checked before
// keyMaterialFor runs, and the MAC before anything is decrypted
// (PassphraseMismatchError). *version, when given, is set as soon as the
// version is known (also when a later step fails), to -1 for an unknown
// version (UnsupportedVersionError).
QString decryptNotesFile(QByteArray fileText, const KeyForSalt& keyForSalt, const KeyMaterialFor& keyMaterialFor,
                         int* version = nullptr);

// Throws UnsupportedVersionError when the file at path is a notes file of a
// version this program does not know (so that it is never written over). A
// file that is missing, cannot be read or is no JSON object passes.
void refuseUnknownNotesFileVersion(const QString& path);

// Replaces the file at path with data through a temporary file in the same
// folder, flushed and renamed. On failure the previous file is untouched and
// NotesFileError is thrown. A file created here gets mode 600 (owner only);
// a replaced file keeps its mode.
void writeFileAtomically(const QString& path, const QByteArray& data);

// Strict UTF-8: malformed sequences, overlong forms, surrogates and code
// points above U+10FFFF give nullopt. A leading byte order mark is kept.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

// Standard Base64 with padding (RFC 4648, section 4), canonical form only:
// no white space, length a multiple of 4, "=" only as the final padding, and
// unused bits of the last character zero. Anything else gives nullopt.
std::optional<QByteArray> decodeBase64Strict(std::string_view text);

// Appends standard Base64 with padding of bytes to out.
void appendBase64(QByteArray& out, QByteArrayView bytes);

} // namespace kestrova
