/*
 * Reads, decrypts and writes notes files, choosing between the two key derivations by whether a
 * passphrase plays a part. For reading, the format code calls back with the salt it found, and the
 * callback that fits the version derives the key. For writing, newNotesFileKey() comes first and
 * its result goes to writeNotes(), which holds no state of its own.
 */
#include "core/store/notes_file_access.h"

#include <QFile>
#include <QFileInfo>

namespace kestrova {

std::optional<QByteArray> readNotesFileBytes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        throw NotesFileError("cannot read the file: it is a directory");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw NotesFileError(QStringLiteral("cannot read the file: %1").arg(file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this check a partly read file
    // would pass for the whole one.
    if (file.error() != QFileDevice::NoError)
        throw NotesFileError(QStringLiteral("cannot read the file: %1").arg(file.errorString()).toStdString());
    return bytes;
}

DecryptedNotes decryptNotes(QByteArray bytes, const QString& keyText, const std::optional<QString>& passphrase,
                            std::optional<QByteArray>* key, int* version)
{
    DecryptedNotes d;
    d.document = decryptNotesFile(
        std::move(bytes),
        [&](const QByteArray& salt) {
            QByteArray k = CryptoService().deriveKey(keyText, salt);
            // Handed out before the decryption goes on, so the caller has the key even when a
            // later step throws.
            if (key)
                *key = k;
            return k;
        },
        [&](const QByteArray& salt, int iterations) {
            if (!passphrase)
                throw PassphraseRequiredError("the file is protected by a passphrase");
            QByteArray k = deriveNotesKeyV2(keyText, *passphrase, salt, iterations);
            if (key)
                *key = k;
            return k;
        },
        version);
    return d;
}

NewNotesFileKey newNotesFileKey(const QString& keyText, const std::optional<QString>& passphrase)
{
    NewNotesFileKey k;
    k.salt = CryptoService().generateSalt();
    k.version = passphrase ? NotesFileV2::kVersion : 1;
    k.key = passphrase ? deriveNotesKeyV2(keyText, *passphrase, k.salt, NotesFileV2::kIterations)
                       : CryptoService().deriveKey(keyText, k.salt);
    return k;
}

WrittenNotesFile writeNotes(const QString& path, std::span<const QStringView> parts, const NewNotesFileKey& key)
{
    // Comes before the write, which would replace the file.
    refuseUnknownNotesFileVersion(path);
    return writeNotesFileFromParts(path, parts, key.salt, key.key,
                                   key.version == NotesFileV2::kVersion ? std::optional<int>(NotesFileV2::kIterations)
                                                                        : std::nullopt);
}

} // namespace kestrova
