/*
 * Runs AES-CBC through OpenSSL's EVP interface in two ways. AesCbc streams pieces with OpenSSL's
 * own padding switched on: update() calls, then one finish(). aesCbcEncrypt() and aesCbcDecrypt()
 * transform a whole buffer with padding off and leave that to pkcs7Pad() and pkcs7Unpad(). Both
 * ways get their context from newContext(), which checks the IV and key lengths first.
 */
#include "core/crypto/aes_cbc.h"

#include "core/crypto/crypto_error.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace kestrova {
namespace {

const EVP_CIPHER* cbcCipherFor(const QByteArray& key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw CryptoError("AES key must be 16, 24 or 32 bytes long, not " + std::to_string(key.size()));
    }
}

void checkIv(const QByteArray& iv)
{
    if (iv.size() != kAesIvLength)
        throw CryptoError("IV must be 16 bytes long, not " + std::to_string(iv.size()));
}

EVP_CIPHER_CTX* newContext(bool encrypt, bool padding, const QByteArray& key, const QByteArray& iv)
{
    // Both checks throw before the context is allocated, so nothing needs freeing on those paths.
    checkIv(iv);
    const EVP_CIPHER* cipher = cbcCipherFor(key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx
        || EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                             reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0)
            != 1
        || EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0) != 1) {
        // EVP_CIPHER_CTX_free() accepts null, so this covers a failed allocation as well as a
        // failed setup.
        EVP_CIPHER_CTX_free(ctx);
        throw CryptoError("cannot set up the AES cipher");
    }
    return ctx;
}

const char* failure(bool encrypt)
{
    return encrypt ? "AES encryption failed" : "AES decryption failed";
}

// Runs AES-CBC over data in place, without padding.
QByteArray aesCbcInPlace(QByteArray data, const QByteArray& key, const QByteArray& iv, bool encrypt)
{
    checkIv(iv);
    // Called only for its length check; the cipher it returns is dropped. A wrong key length is
    // thus reported ahead of a wrong data length.
    cbcCipherFor(key);
    if (data.size() % kAesBlockLength != 0)
        throw CryptoError("data length " + std::to_string(data.size()) + " is not a multiple of 16 bytes");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(newContext(encrypt, false, key, iv),
                                                                        &EVP_CIPHER_CTX_free);
    // OpenSSL takes int lengths: go in whole-block chunks below INT_MAX.
    constexpr qsizetype kChunk = qsizetype(1) << 30;
    auto* p = reinterpret_cast<unsigned char*>(data.data()); // detaches: the result is our own buffer
    for (qsizetype done = 0; done < data.size();) {
        // 2^30 is a multiple of 16, so with padding off each call must put out exactly n bytes. A
        // buffer of 2.5 GiB goes in chunks of 1, 1 and 0.5 GiB.
        const int n = int(std::min(kChunk, data.size() - done));
        int outLen = 0;
        if (EVP_CipherUpdate(ctx.get(), p + done, &outLen, p + done, n) != 1 || outLen != n)
            throw CryptoError(failure(encrypt));
        done += n;
    }
    int finalLen = 0;
    unsigned char tail[EVP_MAX_BLOCK_LENGTH];
    // Whole blocks without padding leave nothing over, so any final output counts as a failure;
    // tail merely gives OpenSSL a place to write.
    if (EVP_CipherFinal_ex(ctx.get(), tail, &finalLen) != 1 || finalLen != 0)
        throw CryptoError(failure(encrypt));
    return data;
}

} // namespace

AesCbc::AesCbc(Direction direction, const QByteArray& key, const QByteArray& iv)
    : direction_(direction)
    , ctx_(newContext(direction == Encrypt, true, key, iv))
{
}

AesCbc::~AesCbc()
{
    EVP_CIPHER_CTX_free(ctx_);
}

qsizetype AesCbc::update(QByteArrayView in, char* out)
{
    // The limit keeps the size within the int that EVP_CipherUpdate() takes.
    Q_ASSERT(in.size() <= (qsizetype(1) << 30));
    int outLen = 0;
    if (EVP_CipherUpdate(ctx_, reinterpret_cast<unsigned char*>(out), &outLen,
                         reinterpret_cast<const unsigned char*>(in.data()), int(in.size()))
        != 1)
        throw CryptoError(failure(direction_ == Encrypt));
    return outLen;
}

qsizetype AesCbc::finish(char* out)
{
    int outLen = 0;
    // Decrypting, this also fails when the total input was empty or not whole blocks, and that is
    // reported as bad padding too.
    if (EVP_CipherFinal_ex(ctx_, reinterpret_cast<unsigned char*>(out), &outLen) != 1) {
        if (direction_ == Decrypt)
            throw BadPaddingError("bad padding");
        throw CryptoError(failure(true));
    }
    return outLen;
}

QByteArray aesCbcEncrypt(QByteArray data, const QByteArray& key, const QByteArray& iv)
{
    return aesCbcInPlace(std::move(data), key, iv, true);
}

QByteArray aesCbcDecrypt(QByteArray data, const QByteArray& key, const QByteArray& iv)
{
    return aesCbcInPlace(std::move(data), key, iv, false);
}

QByteArray pkcs7Pad(QByteArray data)
{
    // Gives 1 to 16, never 0: 20 bytes get 16 - 4 = 12 more, and 32 bytes get a full block of 16.
    // Unpadding can therefore rely on a pad being present.
    const int n = kAesBlockLength - int(data.size() % kAesBlockLength);
    data.append(n, char(n));
    return data;
}

QByteArray pkcs7Unpad(QByteArray data)
{
    if (data.isEmpty())
        throw BadPaddingError("bad padding: no data");
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const int p = bytes[data.size() - 1];
    // The comparison with data.size() keeps the loop below inside the buffer: 5 bytes ending in 9
    // would otherwise start at index -4.
    if (p < 1 || p > kAesBlockLength || p > data.size())
        throw BadPaddingError("bad padding: invalid pad length " + std::to_string(p));
    for (qsizetype i = data.size() - p; i < data.size(); ++i) {
        if (bytes[i] != p)
            throw BadPaddingError("bad padding: pad bytes differ");
    }
    data.truncate(data.size() - p);
    return data;
}

} // namespace kestrova
