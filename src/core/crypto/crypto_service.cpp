/*
 * Combines the primitives for whole texts: encrypt() pads and then encrypts, and decrypt() undoes
 * the two in reverse. The service holds no state; the key comes in with each call, and the IV
 * travels beside the cipher text in EncryptedData.
 */
#include "core/crypto/crypto_service.h"

#include "core/crypto/aes_cbc.h"
#include "core/crypto/pbkdf2.h"
#include "core/crypto/random_bytes.h"

#include <string>

namespace kestrova {

QByteArray CryptoService::deriveKey(const QString& password, const QByteArray& salt) const
{
    return pbkdf2HmacSha256(password.toUtf8(), salt, kIterations, kKeyLength);
}

QByteArray CryptoService::generateSalt() const
{
    return randomBytes(kSaltLength);
}

QByteArray CryptoService::generateIv() const
{
    return randomBytes(kIvLength);
}

EncryptedData CryptoService::encrypt(QByteArray plain, const QByteArray& key) const
{
    QByteArray iv = generateIv();
    QByteArray ciphertext = aesCbcEncrypt(pkcs7Pad(std::move(plain)), key, iv);
    return {std::move(ciphertext), std::move(iv)};
}

QByteArray CryptoService::decrypt(EncryptedData data, const QByteArray& key) const
{
    if (data.iv.size() != kIvLength)
        throw CryptoError("IV must be 16 bytes long, not " + std::to_string(data.iv.size()));
    // Zero bytes would pass the block-multiple check, yet padded text fills at least one block.
    if (data.ciphertext.isEmpty())
        throw CryptoError("cipher text is empty");
    return pkcs7Unpad(aesCbcDecrypt(std::move(data.ciphertext), key, data.iv));
}

} // namespace kestrova
