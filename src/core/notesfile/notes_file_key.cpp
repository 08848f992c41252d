/*
 * Turns key text, passphrase and salt into the key of a notes file, choosing the derivation by
 * version. forNewFile only picks the parameters and then goes through forFile, so a new file gets
 * its key by the same path as one read back.
 */
#include "core/notesfile/notes_file_key.h"

#include "core/crypto/crypto_service.h"
#include "core/crypto/pbkdf2.h"
#include "core/notesfile/notes_file_errors.h"

namespace kestrova {

QString keyText(const Settings& s, const QString& password)
{
    return s.keyTextPrefix + password + s.keyTextSuffix;
}

QByteArray deriveNotesKeyV2(const QString& keyText, const QString& passphrase, const QByteArray& salt, int iterations)
{
    return pbkdf2HmacSha256((keyText + passphrase).toUtf8(), salt, iterations, NotesFileV2::kKeyMaterialLength);
}

// An empty passphrase is stored as none, so a set passphrase_ is never empty and hasPassphrase()
// agrees with the version forNewFile picks.
NotesFileKeys::NotesFileKeys(QString keyText, std::optional<QString> passphrase)
    : keyText_(std::move(keyText))
    , passphrase_(passphrase && !passphrase->isEmpty() ? std::move(passphrase) : std::nullopt)
{
}

NotesFileKey NotesFileKeys::forFile(const NotesKeyParameters& parameters) const
{
    switch (parameters.version) {
    case 1:
        return {parameters, CryptoService().deriveKey(keyText_, parameters.salt)};
    case NotesFileV2::kVersion:
        if (!passphrase_)
            throw PassphraseRequiredError("the file is protected by a passphrase");
        return {parameters, deriveNotesKeyV2(keyText_, *passphrase_, parameters.salt, parameters.iterations)};
    default:
        throw UnsupportedVersionError("notes file version " + std::to_string(parameters.version)
                                      + " is not supported by this program");
    }
}

NotesFileKey NotesFileKeys::forNewFile() const
{
    NotesKeyParameters parameters;
    parameters.salt = CryptoService().generateSalt();
    if (passphrase_) {
        parameters.version = NotesFileV2::kVersion;
        parameters.iterations = NotesFileV2::kIterations;
    }
    // Cannot throw PassphraseRequiredError: version 2 was chosen only with a passphrase present.
    return forFile(parameters);
}

} // namespace kestrova
