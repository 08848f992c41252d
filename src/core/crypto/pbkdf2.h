#pragma once
#include <QByteArray>

namespace kestrova {

// PBKDF2 with HMAC-SHA256: `length` bytes; throws CryptoError if it fails.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace kestrova
