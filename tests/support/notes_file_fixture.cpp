/*
 * Runs a save or a load of a notes file from end to end and turns its outcome into a plain result
 * struct, so that a test can check failures without catching exceptions. Both directions take
 * their key from NotesFileKeys, built from the key text and the optional passphrase. The two
 * format functions encrypt and derive nothing: they put given pieces between the head and tail
 * that the notes file code writes.
 */
#include "support/notes_file_fixture.h"

#include "core/notesfile/base64.h"
#include "core/notesfile/notes_file_frame.h"

namespace kestrova::test {

SaveResult saveNotesFile(const QString& path, const QString& keyText, const QString& document,
                         const std::optional<QString>& passphrase)
{
    SaveResult result;
    try {
        // No passphrase and an empty one differ: nullopt goes on without one, while an empty
        // string ends here, before a key is derived.
        if (passphrase && passphrase->isEmpty())
            throw NotesFileError(QStringLiteral("the passphrase is empty"));
        const NotesFileKey key = NotesFileKeys(keyText, passphrase).forNewFile();
        // Stored before the steps that can still throw, so a refused or failed write reports its
        // key too, with ok false and version 0.
        result.key = key.key;
        refuseUnknownNotesFileVersion(path);
        const QStringView parts[] = {document};
        writeNotesFile(path, parts, key);
        result.version = key.parameters.version;
        result.ok = true;
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    return result;
}

LoadResult loadNotesFile(const QString& path, const QString& keyText, const std::optional<QString>& passphrase)
{
    LoadResult result;
    try {
        const std::optional<QByteArray> bytes = readFileBytes(path);
        if (!bytes) {
            result.status = LoadResult::Missing;
            return result;
        }
        NotesFileKey used;
        try {
            result.document = decryptNotesFile(*bytes, NotesFileKeys(keyText, passphrase), &used, &result.version);
        } catch (...) {
            // An empty key means that decryption threw before deriving one, and result.key then
            // stays unset. The rethrow leaves the choice of status to the outer handlers.
            if (!used.key.isEmpty())
                result.key = used.key;
            throw;
        }
        result.key = used.key;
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
}

QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt)
{
    const NotesKeyParameters parameters{1, salt, 0};
    QByteArray text = notesFileHead(parameters, data.iv);
    appendBase64(text, data.ciphertext);
    return text + notesFileTail(parameters, data.iv, {});
}

QByteArray formatNotesFileV2(const EncryptedData& data, const QByteArray& salt, int iterations, const QByteArray& mac)
{
    // The mac goes into the tail as given, so a text whose mac does not match its content can be
    // built as well.
    const NotesKeyParameters parameters{NotesFileV2::kVersion, salt, iterations};
    QByteArray text = notesFileHead(parameters, data.iv);
    appendBase64(text, data.ciphertext);
    return text + notesFileTail(parameters, data.iv, mac);
}

} // namespace kestrova::test
