#pragma once
// HMAC-SHA256, whole or of data that comes in pieces, and the constant-time
// comparison of MACs. Failures throw CryptoError.
#include <QByteArray>
#include <QByteArrayView>
#include <openssl/types.h>

#include <initializer_list>

namespace kestrova {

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

// HMAC-SHA256 under key over the concatenation of parts (32 bytes).
QByteArray hmacSha256(const QByteArray& key, std::initializer_list<QByteArrayView> parts);

// Whether a and b are equal, in a time that depends only on their lengths.
bool equalConstantTime(QByteArrayView a, QByteArrayView b);

} // namespace kestrova
