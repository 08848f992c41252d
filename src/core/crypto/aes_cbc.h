#pragma once
// AES-CBC (a key of 16, 24 or 32 bytes selects AES-128, -192 or -256; the IV
// is 16 bytes; anything else throws CryptoError).
#include <QByteArray>
#include <QByteArrayView>
#include <openssl/types.h>

namespace kestrova {

inline constexpr int kAesBlockLength = 16;
inline constexpr int kAesIvLength = 16;

// AES-CBC with PKCS#7 padding of data that comes in pieces, either way.
// Encrypting, the cipher text of all pieces is that of the padded
// concatenation; decrypting, the last block is held back until finish(),
// which checks and strips the padding (BadPaddingError when it is not valid
// PKCS#7).
class AesCbc {
public:
    enum Direction { Encrypt, Decrypt };
    AesCbc(Direction direction, const QByteArray& key, const QByteArray& iv);
    ~AesCbc();
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;

    // The output that `in` completes, written at out (room for in.size() +
    // 16 bytes); returns its length. `in` may be at most 1 GiB.
    qsizetype update(QByteArrayView in, char* out);
    // The rest, written at out (room for 16 bytes); returns its length.
    qsizetype finish(char* out);

private:
    Direction direction_;
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

// AES-CBC without any padding; the data must be a whole number of blocks.
// Works in place on data (pass an rvalue to avoid a copy).
QByteArray aesCbcEncrypt(QByteArray data, const QByteArray& key, const QByteArray& iv);
QByteArray aesCbcDecrypt(QByteArray data, const QByteArray& key, const QByteArray& iv);

// PKCS#7 to a multiple of 16 bytes: 1 to 16 bytes, each of the pad length.
QByteArray pkcs7Pad(QByteArray data);
// Strict inverse of pkcs7Pad: the last byte p must be 1..16 and no larger
// than the data, and the last p bytes must all equal p (else BadPaddingError).
QByteArray pkcs7Unpad(QByteArray data);

} // namespace kestrova
