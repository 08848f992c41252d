#pragma once
// The cipher of notes and settings: PBKDF2-HMAC-SHA256 key derivation,
// random salts and IVs, and AES-CBC with PKCS#7 padding of whole texts.
// Every failure is thrown as a CryptoError and nothing is caught here. The
// primitives beneath are in aes_cbc.h, pbkdf2.h, hmac_sha256.h, sha256.h
// and random_bytes.h.
#include "core/crypto/crypto_error.h"

#include <QByteArray>
#include <QString>

namespace kestrova {

struct EncryptedData {
    QByteArray ciphertext; // a multiple of 16 bytes
    QByteArray iv;         // 16 bytes
};

class CryptoService {
public:
    static constexpr int kSaltLength = 16;
    static constexpr int kIvLength = 16;
    static constexpr int kBlockLength = 16;
    static constexpr int kIterations = 100000;
    static constexpr int kKeyLength = 32;

    // PBKDF2-HMAC-SHA256 of the UTF-8 bytes of password, 100000 iterations, 32 bytes.
    QByteArray deriveKey(const QString& password, const QByteArray& salt) const;

    // 16 bytes from the operating system's secure random source.
    QByteArray generateSalt() const;
    // A fresh IV: 16 bytes from the same source.
    QByteArray generateIv() const;

    // Pads plain (PKCS#7) and encrypts it with AES-CBC under a fresh random IV.
    // A key of 16, 24 or 32 bytes selects AES-128, -192 or -256; any other
    // length throws.
    EncryptedData encrypt(QByteArray plain, const QByteArray& key) const;

    // Decrypts and strips the padding. Throws for an IV that is not 16 bytes,
    // a bad key length, a cipher text that is empty or not a multiple of 16
    // bytes, and for padding that is not valid PKCS#7 (BadPaddingError).
    QByteArray decrypt(EncryptedData data, const QByteArray& key) const;
};

} // namespace kestrova
