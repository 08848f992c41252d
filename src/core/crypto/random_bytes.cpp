/*
 * Has OpenSSL's generator fill an uninitialized buffer and throws unless it reports success, so
 * unfilled memory is never returned.
 */
#include "core/crypto/random_bytes.h"

#include "core/crypto/crypto_error.h"

#include <openssl/rand.h>

namespace kestrova {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw CryptoError("the secure random source failed");
    return bytes;
}

} // namespace kestrova
