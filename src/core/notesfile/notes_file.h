#pragma once
// The encrypted notes file, in one of two versions. This part knows bytes
// and text; it knows nothing of entries.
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
// A save goes in one pass through stacked stages (document text → UTF-8 →
// AES-CBC → Base64 → the JSON frame → the file, SHA-256 taken beside); a
// load reads back through the same stages the other way (save_stages.h,
// load_stages.h). All of it runs on the calling thread; nothing here logs.
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file_errors.h"
#include "core/notesfile/notes_file_key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <span>

namespace kestrova {

// What writeNotesFile wrote.
struct WrittenNotesFile {
    qsizetype size = 0;  // bytes of the file
    QByteArray sha256;   // of the file's text
};

// Writes the notes file of the document made of `parts` (joined in order)
// at path under `key` (its version, salt and iterations) and a fresh IV,
// replacing the file atomically. The text is hashed as it is written and is
// never held whole. Throws on failure; the file at path is then as it was.
// Does not look at the file there (see refuseUnknownNotesFileVersion) and
// takes no lock.
WrittenNotesFile writeNotesFile(const QString& path, std::span<const QStringView> parts, const NotesFileKey& key);

// The file text of `document` under `key` and a fresh IV, in memory.
QByteArray encryptNotesDocument(const QString& document, const NotesFileKey& key);

// Gives the key for what a file's header says; may throw (its error is
// passed on).
using NotesKeyFor = std::function<QByteArray(const NotesKeyParameters&)>;

// Parses a notes file text and decrypts its document. Accepts the members in
// any order, with white space, and ignores further members. Version 1: the
// key is asked for as soon as the salt has been read, so an error of the
// key comes before any error of the other members. Version 2: "kdf",
// "iter" (within the accepted range) and the lengths of salt, IV and MAC
// are checked before the key is asked for, and the MAC before anything is
// decrypted (PassphraseMismatchError). *version, when given, is set as soon
// as the version is known (also when a later step fails), to -1 for an
// unknown version (UnsupportedVersionError). Throws NotesFileError (or the
// key's error) on any failure.
QString decryptNotesFile(QByteArrayView fileText, const NotesKeyFor& keyFor, int* version = nullptr);

// The same with the keys from `keys`; *usedKey, when given, is set once the
// key is derived, also when a later step fails.
QString decryptNotesFile(QByteArrayView fileText, const NotesFileKeys& keys, NotesFileKey* usedKey = nullptr,
                         int* version = nullptr);

// Throws UnsupportedVersionError when the file at path is a notes file of a
// version this program does not know (so that it is never written over). A
// file that is missing, cannot be read or is no JSON object passes.
void refuseUnknownNotesFileVersion(const QString& path);

} // namespace kestrova
