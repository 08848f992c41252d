/*
 * Derives a key by having OpenSSL fill a buffer of exactly the requested length. A result other
 * than 1 becomes a CryptoError, so the uninitialized bytes never reach the caller as a key.
 */
#include "core/crypto/pbkdf2.h"

#include "core/crypto/crypto_error.h"

#include <openssl/evp.h>

namespace kestrova {

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw CryptoError("key derivation failed");
    return key;
}

} // namespace kestrova
