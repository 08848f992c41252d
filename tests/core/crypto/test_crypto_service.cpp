/*
 * Checks key derivation, AES in CBC mode, padding and the CryptoService that joins them. Published
 * and independent reference values pin the primitives first, so that encryption and decryption
 * cannot be wrong in the same way and still agree. The later tests go through the service: it pads
 * and encrypts under a fresh IV, returns cipher text and IV together as EncryptedData, and needs
 * both plus the same key to decrypt. Bad keys, lengths and padding must end in exceptions and not
 * in wrong data.
 */
#include "core/crypto/crypto_service.h"

#include "core/crypto/aes_cbc.h"
#include "core/crypto/pbkdf2.h"

#include <gtest/gtest.h>

#include <set>

using namespace kestrova;

namespace {

// fromHex skips characters that are not hex digits and reports no error, so a typing mistake in a
// vector shows up only as a mismatch.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The value is the raw byte, not a digit: bytesOf(4, 4) gives four bytes of 0x04, which is the
// form that padding takes.
QByteArray bytesOf(int length, char value)
{
    return QByteArray(length, value);
}

} // namespace

TEST(CryptoKnownAnswers, Pbkdf2HmacSha256)
{
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        const char* expected; // compared over its own length
    } cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        // RFC 7914, section 11 (64 bytes).
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Case& c : cases) {
        const QByteArray expected = hex(c.expected);
        // The expected text sets the output length. 64 hex digits ask for 32 bytes, one SHA-256
        // block; the last row asks for 64 bytes and so also covers the second block.
        EXPECT_EQ(pbkdf2HmacSha256(c.password, c.salt, c.iterations, int(expected.size())).toHex(),
                  expected.toHex())
            << c.password << " c=" << c.iterations;
    }
}

TEST(CryptoKnownAnswers, DeriveKeyUsesUtf8And100000Iterations)
{
    // Reference value from an independent PBKDF2-HMAC-SHA256 implementation.
    const QByteArray key = CryptoService().deriveKey(QStringLiteral("Grüße €"), hex("000102030405060708090a0b0c0d0e0f"));
    // The password has 7 characters but 11 bytes in UTF-8, as ü and ß take two each and € three.
    // Changing the encoding or the iteration count would change the key and make data encrypted
    // earlier unreadable.
    EXPECT_EQ(key.toHex(), QByteArray("4676dcb304df7338b0a3d4c0b185a48cc69bd1b41d6d191938484c1f3367acb5"));
}

TEST(CryptoKnownAnswers, AesCbcNistVectors)
{
    // NIST SP 800-38A, F.2.1/F.2.2 (AES-128), F.2.3/F.2.4 (AES-192), F.2.5/F.2.6 (AES-256).
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    // Four whole blocks. The low-level functions neither add nor remove padding, so the cipher
    // text is 64 bytes as well.
    const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        // The key length alone selects the AES variant: the rows have 16, 24 and 32 bytes.
        const QByteArray key = hex(c.key);
        EXPECT_EQ(aesCbcEncrypt(plain, key, iv).toHex(), QByteArray(c.cipher)) << "key " << c.key;
        // Decrypts the published cipher text and not the output of the line above, so each
        // direction is proved by itself.
        EXPECT_EQ(aesCbcDecrypt(hex(c.cipher), key, iv), plain) << "key " << c.key;
    }
}

TEST(CryptoService, InPlaceWorkNeverTouchesSharedInput)
{
    // The cipher works in the buffers it is given; a buffer that the caller
    // still shares must be copied first, not overwritten.
    const QByteArray key(32, 'k');
    const QByteArray plain(32, 'x');
    // Copying a QByteArray copies no bytes; shared and plain use one buffer until one of them is
    // modified. A write through a raw pointer without detaching would show up in plain.
    QByteArray shared = plain;
    aesCbcEncrypt(shared, key, QByteArray(16, 'i'));
    EXPECT_EQ(plain, QByteArray(32, 'x'));

    const CryptoService crypto;
    const EncryptedData e = crypto.encrypt(plain, key);
    EXPECT_EQ(plain, QByteArray(32, 'x'));
    // Built from pointer and size to force a real copy. A plain assignment would share the buffer
    // with e.ciphertext, and both sides of the later comparison would change together.
    const QByteArray cipherCopy(e.ciphertext.constData(), e.ciphertext.size());
    EXPECT_EQ(crypto.decrypt(e, key), plain);
    EXPECT_EQ(e.ciphertext, cipherCopy);
    EXPECT_EQ(crypto.decrypt(EncryptedData(e), key), plain); // an rvalue that shares e's buffer
    EXPECT_EQ(e.ciphertext, cipherCopy);
}

TEST(CryptoPadding, PadAddsOneToSixteenBytesOfTheirCount)
{
    struct Case {
        int inputLength;
        // The pad length is 16 minus the remainder of the length by 16: 17 leaves 1, so 15 bytes
        // are added. At 0, 16 and 32 a whole block is added, because unpadding needs at least one
        // pad byte to read.
        int padLength;
    } cases[] = {{0, 16}, {1, 15}, {15, 1}, {16, 16}, {17, 15}, {31, 1}, {32, 16}};
    for (const Case& c : cases) {
        const QByteArray input = bytesOf(c.inputLength, 'a');
        const QByteArray padded = pkcs7Pad(input);
        ASSERT_EQ(padded.size(), c.inputLength + c.padLength) << "input " << c.inputLength;
        EXPECT_TRUE(padded.startsWith(input));
        EXPECT_EQ(padded.mid(c.inputLength), bytesOf(c.padLength, char(c.padLength))) << "input " << c.inputLength;
    }
}

TEST(CryptoPadding, UnpadIsStrict)
{
    // 12 bytes leave room for exactly four pad bytes in the block.
    const QByteArray body = bytesOf(12, 'a');
    // Valid padding is removed exactly.
    EXPECT_EQ(pkcs7Unpad(body + bytesOf(4, 4)), body);
    // A block made only of padding is what empty input pads to, so it is valid and gives empty
    // data.
    EXPECT_EQ(pkcs7Unpad(bytesOf(16, 16)), QByteArray());
    EXPECT_EQ(pkcs7Unpad(bytesOf(15, 'z') + bytesOf(1, 1)), bytesOf(15, 'z'));

    // Valid counts run from 1 to 16 and may not exceed the data. 17 and 20 fail although 32 bytes
    // are there; 8 is in range but only 4 bytes exist, so the length has to be compared before the
    // pad bytes are read. In the last row the count 16 covers the second block, whose first byte
    // is 15, so the check must reach back to the very first pad byte.
    struct Case {
        const char* what;
        QByteArray data;
    } bad[] = {
        {"empty", QByteArray()},
        {"last byte 0", body + bytesOf(3, 'b') + bytesOf(1, 0)},
        {"last byte 17", bytesOf(31, 'b') + bytesOf(1, 17)},
        {"last byte 20 of 32", bytesOf(31, 'b') + bytesOf(1, 20)},
        {"last byte larger than the data", bytesOf(3, 'b') + bytesOf(1, 8)},
        {"pad bytes differ", body + QByteArray("\x04\x03\x04\x04", 4)},
        {"first pad byte differs", bytesOf(16, 'b') + bytesOf(1, 15) + bytesOf(15, 16)},
    };
    for (const Case& c : bad)
        EXPECT_THROW(pkcs7Unpad(c.data), BadPaddingError) << c.what;
}

TEST(CryptoService, EncryptDecryptRoundTripsEveryLength)
{
    const CryptoService crypto;
    // Two random 16-byte salts make one 32-byte key.
    const QByteArray key = crypto.generateSalt() + crypto.generateSalt();
    // The range takes in the empty input and both sides of the block boundaries at 16 and 32.
    for (int length = 0; length <= 40; ++length) {
        QByteArray plain(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 37 + length);
        const EncryptedData e = crypto.encrypt(plain, key);
        // Padding always adds at least one byte: 15 gives 16, 16 gives 32 and 40 gives 48.
        EXPECT_EQ(e.ciphertext.size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(e.iv.size(), 16);
        EXPECT_EQ(crypto.decrypt(e, key), plain) << length;
    }
}

TEST(CryptoService, EveryKeyLengthOfAesWorksAndOthersThrow)
{
    const CryptoService crypto;
    const QByteArray plain("notes");
    for (int length : {16, 24, 32}) {
        const QByteArray key = bytesOf(length, 'k');
        EXPECT_EQ(crypto.decrypt(crypto.encrypt(plain, key), key), plain) << length;
    }
    // A 16-byte key must not silently run AES-256 (or the reverse).
    const EncryptedData e128 = crypto.encrypt(plain, bytesOf(16, 'k'));
    // The low-level call returns the block still padded: 5 bytes of text and 11 of padding, hence
    // left(5).
    EXPECT_EQ(aesCbcDecrypt(e128.ciphertext, bytesOf(16, 'k'), e128.iv).left(5), plain);

    // Includes the direct neighbours 15, 31 and 33, so lengths are neither rounded nor cut to a
    // valid size.
    for (int length : {0, 1, 15, 20, 31, 33, 64}) {
        EXPECT_THROW(crypto.encrypt(plain, bytesOf(length, 'k')), CryptoError) << length;
        // Cipher text and IV both have acceptable lengths here, which leaves the key as the
        // malformed part.
        EXPECT_THROW(crypto.decrypt({bytesOf(16, 0), bytesOf(16, 0)}, bytesOf(length, 'k')), CryptoError) << length;
    }
}

TEST(CryptoService, FreshIvAndCipherTextForEveryCall)
{
    const CryptoService crypto;
    const QByteArray key = bytesOf(32, 'k');
    const EncryptedData a = crypto.encrypt("same text", key);
    // With the same text and key, CBC repeats its output whenever the IV repeats, and that would
    // reveal equal notes.
    const EncryptedData b = crypto.encrypt("same text", key);
    EXPECT_NE(a.iv, b.iv);
    EXPECT_NE(a.ciphertext, b.ciphertext);

    std::set<QByteArray> salts;
    for (int i = 0; i < 20; ++i) {
        const QByteArray salt = crypto.generateSalt();
        EXPECT_EQ(salt.size(), 16);
        salts.insert(salt);
    }
    // The set drops duplicates, so 20 entries mean that all the salts differed.
    EXPECT_EQ(salts.size(), 20u);
}

TEST(CryptoService, DecryptRejectsMalformedInput)
{
    const CryptoService crypto;
    const QByteArray key = bytesOf(32, 'k');
    // 25 bytes pad to 32, so the cuts to 15 and 17 bytes below really shorten the cipher text.
    const EncryptedData good = crypto.encrypt("0123456789abcdef-and-more", key);
    struct Case {
        const char* what;
        EncryptedData data;
    } cases[] = {
        {"empty cipher text", {QByteArray(), good.iv}},
        {"15-byte cipher text", {good.ciphertext.left(15), good.iv}},
        {"cipher text not a multiple of 16", {good.ciphertext.left(17), good.iv}},
        {"15-byte iv", {good.ciphertext, good.iv.left(15)}},
        {"17-byte iv", {good.ciphertext, good.iv + 'x'}},
        {"empty iv", {good.ciphertext, QByteArray()}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(crypto.decrypt(c.data, key), CryptoError) << c.what;
}

TEST(CryptoService, DeriveKeyDependsOnSaltAndEveryPasswordCharacter)
{
    const CryptoService crypto;
    const QByteArray salt1 = hex("00112233445566778899aabbccddeeff");
    // Differs from salt1 in a single bit of the last byte.
    const QByteArray salt2 = hex("00112233445566778899aabbccddeefe");
    const QByteArray key = crypto.deriveKey(QStringLiteral("notes.ksvn"), salt1);
    EXPECT_EQ(key.size(), 32);
    // The same password and salt must give the same key, or nothing could be decrypted later.
    EXPECT_EQ(crypto.deriveKey(QStringLiteral("notes.ksvn"), salt1), key);
    EXPECT_NE(crypto.deriveKey(QStringLiteral("notes.ksvn"), salt2), key);
    // Letters outside Latin-1 that a lossy 8-bit conversion would merge.
    EXPECT_NE(crypto.deriveKey(QStringLiteral("€.ksvn"), salt1), crypto.deriveKey(QStringLiteral("₤.ksvn"), salt1));
}
