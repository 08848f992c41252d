#pragma once
// The keys of notes files, for either version; the one place that derives
// them. Version 1 derives a 32-byte AES key with CryptoService::deriveKey
// from the key text alone; version 2 derives 64 bytes of key material (AES
// key, then HMAC key) with PBKDF2-HMAC-SHA256 from the UTF-8 bytes of key
// text + passphrase, with the iteration count the file names.
#include "core/config/settings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrova {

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

// What a file's header says about its key (or what a new file will say).
struct NotesKeyParameters {
    int version = 1;     // 1 or 2
    QByteArray salt;     // 16 bytes
    int iterations = 0;  // version 2: the PBKDF2 iteration count
};

// The key of one notes file: for version 1 the AES key, for version 2 the
// 64 bytes of key material.
struct NotesFileKey {
    NotesKeyParameters parameters;
    QByteArray key;
};

// The version-2 key material: PBKDF2-HMAC-SHA256 of the UTF-8 bytes of
// keyText + passphrase, 64 bytes.
QByteArray deriveNotesKeyV2(const QString& keyText, const QString& passphrase, const QByteArray& salt,
                            int iterations = NotesFileV2::kIterations);

// Derives the key of a notes file from the key text and the passphrase (an
// empty passphrase counts as none). Copyable; holds the secrets it was given.
class NotesFileKeys {
public:
    explicit NotesFileKeys(QString keyText, std::optional<QString> passphrase = std::nullopt);

    // The key for a file whose header says `parameters`: version 1 from the
    // key text alone (a passphrase is not used), version 2 from the key text
    // and the passphrase (PassphraseRequiredError without one). Any other
    // version throws UnsupportedVersionError.
    NotesFileKey forFile(const NotesKeyParameters& parameters) const;
    // A fresh salt and the key of a new file: version 2 (kIterations) with a
    // passphrase, version 1 without.
    NotesFileKey forNewFile() const;

    bool hasPassphrase() const { return passphrase_.has_value(); }

private:
    QString keyText_;
    std::optional<QString> passphrase_;
};

} // namespace kestrova
