#pragma once
// SHA-256, whole or of data that comes in pieces. Failures throw CryptoError.
#include <QByteArray>
#include <QByteArrayView>
#include <openssl/types.h>

namespace kestrova {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(QByteArrayView data);
    QByteArray final(); // 32 bytes

private:
    EVP_MD_CTX* ctx_ = nullptr;
};

// SHA-256 of bytes (32 bytes).
QByteArray sha256Of(QByteArrayView bytes);

} // namespace kestrova
