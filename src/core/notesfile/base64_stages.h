#pragma once
// The Base64 stages: bytes to Base64 text on a save, the text back to bytes
// on a load.
#include "core/notesfile/byte_sink.h"

#include <string_view>

namespace kestrova {

// Bytes → standard Base64 with padding, handed on as text.
class Base64Encoder : public ByteSink {
public:
    explicit Base64Encoder(ByteSink& next);
    void write(QByteArrayView bytes) override;
    void finish() override;

private:
    ByteSink& next_;
    QByteArray text_;
    char carry_[3] = {};
    int carried_ = 0; // bytes not yet encoded (fewer than three)
};

// Decodes canonical Base64 text and hands its bytes to `next` in slices,
// then finishes it. False, with `next` not finished, when the text is not
// canonical Base64.
bool decodeBase64To(std::string_view text, ByteSink& next);

} // namespace kestrova
