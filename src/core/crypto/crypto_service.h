#pragma once
// The cipher service: PBKDF2-HMAC-SHA256 key derivation, random salts, and
// AES-CBC with PKCS#7 padding. Stateless; every failure is thrown as a
// CryptoError and nothing is caught here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <openssl/types.h>

#include <initializer_list>
#include <stdexcept>

namespace kestrova {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The padding found after decryption is not valid PKCS#7: as a rule the key
// was wrong or the cipher text was damaged.
class BadPaddingError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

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
    EncryptedData encrypt(const QByteArray& plain, const QByteArray& key) const;
    // The same, padding and encrypting in the buffer of plain when it is not shared.
    EncryptedData encrypt(QByteArray&& plain, const QByteArray& key) const;

    // Decrypts and strips the padding. Throws for an IV that is not 16 bytes,
    // a bad key length, a cipher text that is empty or not a multiple of 16
    // bytes, and for padding that is not valid PKCS#7 (BadPaddingError).
    QByteArray decrypt(const EncryptedData& data, const QByteArray& key) const;
    // The same, decrypting in the buffer of data.ciphertext when it is not shared.
    QByteArray decrypt(EncryptedData&& data, const QByteArray& key) const;

private:
    friend struct CryptoServiceTestAccess;

    // PKCS#7 to a multiple of 16 bytes: 1 to 16 bytes, each of the pad length.
    // Appends in place when data is not shared.
    static QByteArray pad(QByteArray data);
    // Strict inverse of pad: the last byte p must be 1..16 and no larger than
    // the data, and the last p bytes must all equal p. Truncates in place.
    static QByteArray unpad(QByteArray data);
};

namespace detail {

// The raw primitives under the service, exposed for known-answer tests.

// PBKDF2 with HMAC-SHA256.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// HMAC-SHA256 under key over the concatenation of parts (32 bytes).
QByteArray hmacSha256(const QByteArray& key, std::initializer_list<QByteArrayView> parts);

// Whether a and b are equal, in a time that depends only on their lengths.
bool equalConstantTime(QByteArrayView a, QByteArrayView b);

// AES-CBC without any padding; the data must be a whole number of blocks.
// Works in place on data (pass an rvalue to avoid a copy).
QByteArray aesCbcEncrypt(QByteArray data, const QByteArray& key, const QByteArray& iv);
QByteArray aesCbcDecrypt(QByteArray data, const QByteArray& key, const QByteArray& iv);

// AES-CBC encryption with PKCS#7 padding of data that comes in pieces: the
// cipher text of all pieces is that of CryptoService::encrypt of their
// concatenation under the same IV. A key of 16, 24 or 32 bytes; anything
// else, or an IV that is not 16 bytes, throws.
class CbcEncryptor {
public:
    CbcEncryptor(const QByteArray& key, const QByteArray& iv);
    ~CbcEncryptor();
    CbcEncryptor(const CbcEncryptor&) = delete;
    CbcEncryptor& operator=(const CbcEncryptor&) = delete;

    // The whole blocks that `in` completes, written at out (room for
    // in.size() + 15 bytes); returns their length.
    qsizetype update(QByteArrayView in, char* out);
    // The last block with the padding, written at out (room for 16 bytes);
    // returns its length (16).
    qsizetype finish(char* out);

private:
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

// HMAC-SHA256 of data that comes in pieces.
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key);
    ~HmacSha256();
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;

    void update(QByteArrayView data);
    QByteArray final(); // 32 bytes

private:
    EVP_MAC* mac_ = nullptr;
    EVP_MAC_CTX* ctx_ = nullptr;
};

} // namespace detail

} // namespace kestrova
