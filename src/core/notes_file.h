#pragma once
// The encrypted notes file: a JSON object {"data":"…","iv":"…","salt":"…"}
// whose members are standard Base64 of the AES-256-CBC cipher text of the
// notes list document (UTF-8, PKCS#7), of its IV, and of the PBKDF2 salt of
// the key. The key is derived from the key text: prefix + password + suffix,
// where the password is the file's base name.
//
// Nothing here logs; callers report the outcome themselves.
#include "core/crypto_service.h"
#include "core/settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace kestrova {

// A notes file that cannot be read or written; the message says why.
class NotesFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// prefix + password + suffix, the text from which a notes file's key is derived.
QString keyText(const Settings& s, const QString& password);

// ---- Asynchronous save and load -------------------------------------------

struct SaveResult {
    bool ok = false;
    QString error;  // why the save failed (empty on success)
    QByteArray key; // the derived key, if the derivation ran
};

// Encrypts document (new salt, new key, new IV) and replaces the file at path
// atomically. Runs off the calling thread. Saves and loads of one path keep
// their start order for the file access: a save's write waits for every save
// or load of that path started before it, even if its key derivation finished
// first. The future finishes when the file is written or the save failed; a
// failed save leaves the previous file untouched.
QFuture<SaveResult> saveNotesFile(const QString& path, const QString& keyText, const QString& document);

struct LoadResult {
    enum Status { Loaded, Missing, Failed };
    Status status = Failed;
    QString document;               // the decrypted document when Loaded
    QString error;                  // why the load failed when Failed
    std::optional<QByteArray> key;  // set once the salt was read and the key derived,
                                    // even if a later step failed
};

// Reads, decrypts and checks the notes file at path. A file that does not
// exist gives Missing; every other failure gives Failed with an error text.
// Reads the file after the saves of that path started before it have
// finished. Runs off the calling thread.
QFuture<LoadResult> loadNotesFile(const QString& path, const QString& keyText);

// ---- Synchronous building blocks ------------------------------------------

// The compact file text: {"data":"…","iv":"…","salt":"…"}, in that order,
// without white space or a line end.
QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt);

// Encrypts the UTF-8 bytes of document under key (fresh IV) and formats the
// file text with salt, the salt from which key was derived.
QByteArray encryptNotesDocument(const QString& document, const QByteArray& salt, const QByteArray& key);

// Gives the key for the salt read from a file (normally CryptoService::deriveKey
// of the key text).
using KeyForSalt = std::function<QByteArray(const QByteArray& salt)>;

// Parses a notes file text and decrypts its document. Accepts the members in
// any order, with white space, and ignores further members. keyForSalt runs
// once the salt has been read, before the other members are examined.
// Throws NotesFileError (or an error of keyForSalt) on any failure.
// Works in the buffer of fileText when it is handed over (std::move).
QString decryptNotesFile(QByteArray fileText, const KeyForSalt& keyForSalt);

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
