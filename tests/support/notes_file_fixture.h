#pragma once
// Notes files written and read in one call, for tests that need a file on
// disk or want to look at one without a store: a save as the store makes
// it (fresh salt and key, version 2 with a passphrase, a file of an unknown
// version refused) without its lock or merge, and a load that sorts the
// outcome as the store does.
#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrova::test {

struct SaveResult {
    bool ok = false;
    QString error;
    QByteArray key;  // the derived key (version 2: the key material)
    int version = 0; // written, when ok
};

SaveResult saveNotesFile(const QString& path, const QString& keyText, const QString& document,
                         const std::optional<QString>& passphrase = std::nullopt);

struct LoadResult {
    enum Status { Loaded, Missing, Failed, PassphraseNeeded, PassphraseWrong };
    Status status = Failed;
    QString document;
    QString error;
    std::optional<QByteArray> key; // set once derived, even when a later step failed
    int version = 0;               // 1, 2, -1 for an unknown version, 0 before known
};

LoadResult loadNotesFile(const QString& path, const QString& keyText,
                         const std::optional<QString>& passphrase = std::nullopt);

// A file text built by hand around a cipher text, members in the written order.
QByteArray formatNotesFile(const EncryptedData& data, const QByteArray& salt);
QByteArray formatNotesFileV2(const EncryptedData& data, const QByteArray& salt, int iterations,
                             const QByteArray& mac);

} // namespace kestrova::test
