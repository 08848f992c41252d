/*
 * Computes HMAC-SHA256 through OpenSSL's EVP_MAC interface. The constructor fetches the algorithm
 * and keys a context, update() feeds it and final() reads out the MAC; hmacSha256() runs that
 * sequence once over its parts. The object owns both OpenSSL handles until it is destroyed.
 */
#include "core/crypto/hmac_sha256.h"

#include "core/crypto/crypto_error.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace kestrova {

HmacSha256::HmacSha256(const QByteArray& key)
{
    mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac_)
        throw CryptoError("HMAC is not available");
    ctx_ = EVP_MAC_CTX_new(mac_);
    char digest[] = "SHA256";
    // A length of 0 makes OpenSSL measure the string itself.
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (!ctx_
        || EVP_MAC_init(ctx_, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), params)
            != 1) {
        // The destructor does not run when a constructor throws, so both handles are released
        // here.
        EVP_MAC_CTX_free(ctx_);
        EVP_MAC_free(mac_);
        throw CryptoError("cannot set up HMAC-SHA256");
    }
}

HmacSha256::~HmacSha256()
{
    EVP_MAC_CTX_free(ctx_);
    EVP_MAC_free(mac_);
}

void HmacSha256::update(QByteArrayView data)
{
    if (EVP_MAC_update(ctx_, reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size())) != 1)
        throw CryptoError("HMAC-SHA256 failed");
}

QByteArray HmacSha256::final()
{
    QByteArray out(32, Qt::Uninitialized);
    size_t outLength = 0;
    if (EVP_MAC_final(ctx_, reinterpret_cast<unsigned char*>(out.data()), &outLength, size_t(out.size())) != 1
        || outLength != size_t(out.size()))
        throw CryptoError("HMAC-SHA256 failed");
    return out;
}

QByteArray hmacSha256(const QByteArray& key, std::initializer_list<QByteArrayView> parts)
{
    HmacSha256 mac(key);
    // Part boundaries leave no trace in the MAC: "ab", "c" gives the same result as "a", "bc".
    for (const QByteArrayView part : parts)
        mac.update(part);
    return mac.final();
}

bool equalConstantTime(QByteArrayView a, QByteArrayView b)
{
    // Sizes are compared first because CRYPTO_memcmp() reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace kestrova
