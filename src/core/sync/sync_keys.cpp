/*
 * Turns notes file bytes into text and back, keeping derived keys in a map so that a repeated salt
 * normally needs no second derivation. Reading takes the version, salt and iteration count from
 * the file and reports the key used. Writing tries that reported key, then a cached one, then a
 * new salt.
 */
#include "core/sync/sync_keys.h"

#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"

namespace kestrova {

SyncKeys::SyncKeys(QString keyText, std::optional<QString> passphrase)
    : keyText_(std::move(keyText))
    , passphrase_(std::move(passphrase))
{
}

QString SyncKeys::read(const QByteArray& bytes, Used* used)
{
    Used u;
    QString doc = decryptNotesFile(bytes, [&](const NotesKeyParameters& p) {
        if (p.version == 2 && (!passphrase_ || passphrase_->isEmpty()))
            throw PassphraseRequiredError("the file is protected by a passphrase");
        u = {p.version, p.salt, p.version == 2 ? p.iterations : 0, keyFor(p.version, p.salt, p.iterations)};
        return u.key;
    });
    // Reached only when decryption succeeded, so a throw leaves the caller's record untouched.
    if (used)
        *used = u;
    return doc;
}

QByteArray SyncKeys::write(const QString& document, const Used& preferred)
{
    const int version = passphrase_ && !passphrase_->isEmpty() ? 2 : 1;
    // With a passphrase set, a preferred version 1 key is dropped and version 2 is written.
    Used u = preferred.version == version ? preferred : Used{};
    if (u.version == 0) {
        // Released before keyFor, which locks the same non-recursive mutex.
        const QMutexLocker lock(&mutex_);
        for (auto it = cache_.cbegin(); it != cache_.cend() && u.version == 0; ++it)
            if (it.key().first == version)
                u = {version, it.key().second.first, it.key().second.second, it.value()};
    }
    if (u.version == 0) {
        const QByteArray salt = CryptoService().generateSalt();
        const int iterations = version == 2 ? NotesFileV2::kIterations : 0;
        u = {version, salt, iterations, keyFor(version, salt, iterations)};
    }
    return encryptNotesDocument(document, NotesFileKey{{u.version, u.salt, u.iterations}, u.key});
}

QByteArray SyncKeys::keyFor(int version, const QByteArray& salt, int iterations)
{
    const auto id = qMakePair(version, qMakePair(salt, iterations));
    {
        const QMutexLocker lock(&mutex_);
        auto it = cache_.find(id);
        if (it != cache_.end())
            return *it;
    }
    // Derived unlocked, so two threads may both derive one key; the second insert stores an equal
    // value.
    const QByteArray key = version == 2 ? deriveNotesKeyV2(keyText_, *passphrase_, salt, iterations)
                                        : CryptoService().deriveKey(keyText_, salt);
    const QMutexLocker lock(&mutex_);
    cache_.insert(id, key);
    return key;
}

} // namespace kestrova
