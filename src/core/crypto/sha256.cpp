/*
 * Streams data through one OpenSSL digest context that the constructor starts, update feeds and
 * final closes. Nothing restarts the context, so each object yields one digest.
 */
#include "core/crypto/sha256.h"

#include "core/crypto/crypto_error.h"

#include <openssl/evp.h>

namespace kestrova {

Sha256::Sha256()
    : ctx_(EVP_MD_CTX_new())
{
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when the constructor throws, so the context is freed here;
        // freeing null does nothing.
        EVP_MD_CTX_free(ctx_);
        throw CryptoError("SHA-256 failed");
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(ctx_);
}

void Sha256::update(QByteArrayView data)
{
    if (EVP_DigestUpdate(ctx_, data.data(), std::size_t(data.size())) != 1)
        throw CryptoError("SHA-256 failed");
}

QByteArray Sha256::final()
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 || length != 32)
        throw CryptoError("SHA-256 failed");
    return digest;
}

QByteArray sha256Of(QByteArrayView bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.final();
}

} // namespace kestrova
