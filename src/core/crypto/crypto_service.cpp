#include "core/crypto/crypto_service.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace kestrova {
namespace {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw CryptoError("the secure random source failed");
    return bytes;
}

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

// Runs AES-CBC over data in place, without padding.
QByteArray aesCbc(QByteArray data, const QByteArray& key, const QByteArray& iv, bool encrypt)
{
    if (iv.size() != CryptoService::kIvLength)
        throw CryptoError("IV must be 16 bytes long, not " + std::to_string(iv.size()));
    const EVP_CIPHER* cipher = cbcCipherFor(key);
    if (data.size() % CryptoService::kBlockLength != 0)
        throw CryptoError("data length " + std::to_string(data.size()) + " is not a multiple of 16 bytes");

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                             reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        throw CryptoError("cannot set up the AES cipher");

    // OpenSSL takes int lengths: go in whole-block chunks below INT_MAX.
    constexpr qsizetype kChunk = qsizetype(1) << 30;
    auto* p = reinterpret_cast<unsigned char*>(data.data()); // detaches: the result is our own buffer
    for (qsizetype done = 0; done < data.size();) {
        const int n = int(std::min(kChunk, data.size() - done));
        int outLen = 0;
        if (EVP_CipherUpdate(ctx.get(), p + done, &outLen, p + done, n) != 1 || outLen != n)
            throw CryptoError(encrypt ? "AES encryption failed" : "AES decryption failed");
        done += n;
    }
    int finalLen = 0;
    unsigned char tail[EVP_MAX_BLOCK_LENGTH];
    if (EVP_CipherFinal_ex(ctx.get(), tail, &finalLen) != 1 || finalLen != 0)
        throw CryptoError(encrypt ? "AES encryption failed" : "AES decryption failed");
    return data;
}

} // namespace

namespace detail {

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

QByteArray hmacSha256(const QByteArray& key, std::initializer_list<QByteArrayView> parts)
{
    HmacSha256 mac(key);
    for (const QByteArrayView part : parts)
        mac.update(part);
    return mac.final();
}

CbcEncryptor::CbcEncryptor(const QByteArray& key, const QByteArray& iv)
{
    if (iv.size() != CryptoService::kIvLength)
        throw CryptoError("IV must be 16 bytes long, not " + std::to_string(iv.size()));
    const EVP_CIPHER* cipher = cbcCipherFor(key);
    ctx_ = EVP_CIPHER_CTX_new();
    if (!ctx_
        || EVP_EncryptInit_ex(ctx_, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(iv.constData()))
            != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        throw CryptoError("cannot set up the AES cipher");
    }
}

CbcEncryptor::~CbcEncryptor()
{
    EVP_CIPHER_CTX_free(ctx_);
}

qsizetype CbcEncryptor::update(QByteArrayView in, char* out)
{
    // OpenSSL takes int lengths.
    constexpr qsizetype kChunk = qsizetype(1) << 30;
    qsizetype written = 0;
    for (qsizetype done = 0; done < in.size();) {
        const int n = int(std::min(kChunk, in.size() - done));
        int outLen = 0;
        if (EVP_EncryptUpdate(ctx_, reinterpret_cast<unsigned char*>(out + written), &outLen,
                              reinterpret_cast<const unsigned char*>(in.data() + done), n)
            != 1)
            throw CryptoError("AES encryption failed");
        written += outLen;
        done += n;
    }
    return written;
}

qsizetype CbcEncryptor::finish(char* out)
{
    int outLen = 0;
    if (EVP_EncryptFinal_ex(ctx_, reinterpret_cast<unsigned char*>(out), &outLen) != 1)
        throw CryptoError("AES encryption failed");
    return outLen;
}

HmacSha256::HmacSha256(const QByteArray& key)
{
    mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac_)
        throw CryptoError("HMAC is not available");
    ctx_ = EVP_MAC_CTX_new(mac_);
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (!ctx_
        || EVP_MAC_init(ctx_, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), params)
            != 1) {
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

bool equalConstantTime(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

QByteArray aesCbcEncrypt(QByteArray data, const QByteArray& key, const QByteArray& iv)
{
    return aesCbc(std::move(data), key, iv, true);
}

QByteArray aesCbcDecrypt(QByteArray data, const QByteArray& key, const QByteArray& iv)
{
    return aesCbc(std::move(data), key, iv, false);
}

} // namespace detail

QByteArray CryptoService::deriveKey(const QString& password, const QByteArray& salt) const
{
    return detail::pbkdf2HmacSha256(password.toUtf8(), salt, kIterations, kKeyLength);
}

QByteArray CryptoService::generateSalt() const
{
    return randomBytes(kSaltLength);
}

QByteArray CryptoService::generateIv() const
{
    return randomBytes(kIvLength);
}

EncryptedData CryptoService::encrypt(const QByteArray& plain, const QByteArray& key) const
{
    return encrypt(QByteArray(plain), key); // shares plain; padding detaches into a new buffer
}

EncryptedData CryptoService::encrypt(QByteArray&& plain, const QByteArray& key) const
{
    cbcCipherFor(key); // reject a bad key before any work
    QByteArray iv = generateIv();
    QByteArray ciphertext = detail::aesCbcEncrypt(pad(std::move(plain)), key, iv);
    return {std::move(ciphertext), std::move(iv)};
}

QByteArray CryptoService::decrypt(const EncryptedData& data, const QByteArray& key) const
{
    return decrypt(EncryptedData(data), key); // shares the cipher text; decryption detaches
}

QByteArray CryptoService::decrypt(EncryptedData&& data, const QByteArray& key) const
{
    if (data.iv.size() != kIvLength)
        throw CryptoError("IV must be 16 bytes long, not " + std::to_string(data.iv.size()));
    cbcCipherFor(key);
    if (data.ciphertext.isEmpty())
        throw CryptoError("cipher text is empty");
    if (data.ciphertext.size() % kBlockLength != 0)
        throw CryptoError("cipher text length " + std::to_string(data.ciphertext.size())
                          + " is not a multiple of 16 bytes");
    return unpad(detail::aesCbcDecrypt(std::move(data.ciphertext), key, data.iv));
}

QByteArray CryptoService::pad(QByteArray data)
{
    const int n = kBlockLength - int(data.size() % kBlockLength);
    data.append(n, char(n));
    return data;
}

QByteArray CryptoService::unpad(QByteArray data)
{
    if (data.isEmpty())
        throw BadPaddingError("bad padding: no data");
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const int p = bytes[data.size() - 1];
    if (p < 1 || p > kBlockLength || p > data.size())
        throw BadPaddingError("bad padding: invalid pad length " + std::to_string(p));
    for (qsizetype i = data.size() - p; i < data.size(); ++i) {
        if (bytes[i] != p)
            throw BadPaddingError("bad padding: pad bytes differ");
    }
    data.truncate(data.size() - p);
    return data;
}

} // namespace kestrova
