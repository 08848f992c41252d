#pragma once
// The cipher stages: AES-CBC either way, and the HMAC taken of the bytes
// that pass.
#include "core/crypto/aes_cbc.h"
#include "core/crypto/hmac_sha256.h"
#include "core/notesfile/byte_sink.h"

namespace kestrova {

// AES-CBC with PKCS#7 padding: encrypts or decrypts what passes. Decrypting,
// finish() throws BadPaddingError when the padding is not valid.
class CbcStage : public ByteSink {
public:
    CbcStage(AesCbc::Direction direction, const QByteArray& key, const QByteArray& iv, ByteSink& next);
    void write(QByteArrayView bytes) override;
    void finish() override;

private:
    AesCbc cipher_;
    ByteSink& next_;
    QByteArray buffer_;
};

// HMAC-SHA256 over `first` and then every byte that passes, handed on
// unchanged to `next` (if any). mac() is the MAC after finish().
class MacStage : public ByteSink {
public:
    MacStage(const QByteArray& key, QByteArrayView first, ByteSink* next);
    void write(QByteArrayView bytes) override;
    void finish() override;
    const QByteArray& mac() const { return mac_; }

private:
    HmacSha256 hmac_;
    ByteSink* next_;
    QByteArray mac_;
};

} // namespace kestrova
