#pragma once
// The key function of the notes file fuzz target and its seed files: one
// PBKDF2 round instead of 100000, so that an input that reaches the
// decryption costs microseconds, not a tenth of a second. The key still
// depends on the salt read from the file, as in the application.
#include "core/crypto/crypto_service.h"
#include "core/crypto/pbkdf2.h"
#include "core/notesfile/notes_file.h"

#include <QByteArray>

namespace kestrova::fuzz {

inline QByteArray cheapNotesKey(const QByteArray& salt)
{
    return pbkdf2HmacSha256(QByteArrayLiteral("k7fuzz.ksvn#Q"), salt, 1, CryptoService::kKeyLength);
}

// The same for a file with a passphrase: one round, whatever the file's
// iteration count, but depending on it as in the application.
inline QByteArray cheapNotesKeyMaterial(const QByteArray& salt, int iterations)
{
    return pbkdf2HmacSha256(QByteArrayLiteral("k7fuzz.ksvn#Qgeheim") + QByteArray::number(iterations), salt,
                                    1, NotesFileV2::kKeyMaterialLength);
}

} // namespace kestrova::fuzz
