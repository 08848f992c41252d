#pragma once
// What the store's jobs need of the notes file format: the bytes read, the
// document decrypted for either version, and a new file written.
#include "core/notesfile/notes_file.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace kestrova {

// The whole file at path, or nullopt when there is none. A folder or a file
// that cannot be read throws NotesFileError.
std::optional<QByteArray> readNotesFileBytes(const QString& path);

struct DecryptedNotes {
    QString document;
};
// Decrypts a notes file of either version with the key text (and, for
// version 2, the passphrase: PassphraseRequiredError without one). *key and
// *version, when given, are set as soon as they are known.
DecryptedNotes decryptNotes(QByteArray bytes, const QString& keyText, const std::optional<QString>& passphrase,
                            std::optional<QByteArray>* key, int* version);

// The key of a new file: version 2 with a passphrase, 1 without.
struct NewNotesFileKey {
    int version = 1;
    QByteArray salt;
    QByteArray key;
};
NewNotesFileKey newNotesFileKey(const QString& keyText, const std::optional<QString>& passphrase);

// Writes the document made of `parts` at path under `key`, atomically; an
// existing file of an unknown version is refused. The size and SHA-256 of
// the bytes written.
WrittenNotesFile writeNotes(const QString& path, std::span<const QStringView> parts, const NewNotesFileKey& key);

} // namespace kestrova
