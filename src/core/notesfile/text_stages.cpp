#include "core/notesfile/text_stages.h"

#include <algorithm>

namespace kestrova {
namespace {

// UTF-16 code units taken at once (at most three bytes each), so that the
// buffers stay small enough for the caches.
constexpr qsizetype kTextSlice = 32 * 1024;

// The length of the UTF-8 sequence that `lead` starts; 1 for a byte that
// cannot start one (the decoder reports it).
qsizetype sequenceLength(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// The length of bytes without a character begun at its end but not ended.
qsizetype completeLength(QByteArrayView bytes)
{
    for (qsizetype i = bytes.size() - 1; i >= 0 && i >= bytes.size() - 3; --i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
            continue; // a continuation byte
        return i + sequenceLength(bytes[i]) > bytes.size() ? i : bytes.size();
    }
    return bytes.size();
}

} // namespace

Utf8Encoder::Utf8Encoder(ByteSink& next)
    : next_(next)
    , encoder_(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)
    , buffer_(3 * kTextSlice, Qt::Uninitialized)
{
}

void Utf8Encoder::write(QStringView text)
{
    while (!text.isEmpty()) {
        // A slice never ends between the two halves of a pair.
        qsizetype n = std::min(text.size(), kTextSlice);
        if (n < text.size() && text[n - 1].isHighSurrogate())
            --n;
        const QStringView slice = text.first(n);
        text = text.sliced(n);
        char* const end = encoder_.appendToBuffer(buffer_.data(), slice);
        if (encoder_.hasError()) {
            // A lone surrogate, rare: toUtf8's own rendering of it.
            encoder_.resetState();
            next_.write(slice.toUtf8());
        } else {
            next_.write(QByteArrayView(buffer_.constData(), end - buffer_.constData()));
        }
    }
}

Utf8Decoder::Utf8Decoder(qsizetype expectedBytes)
    : decoder_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
    , text_(expectedBytes, Qt::Uninitialized) // UTF-8 never takes fewer bytes than UTF-16 takes units
{
}

void Utf8Decoder::write(QByteArrayView bytes)
{
    if (failed_ || bytes.isEmpty())
        return;
    if (!pending_.isEmpty()) {
        const qsizetype need = sequenceLength(pending_.front()) - pending_.size();
        const qsizetype take = std::min(need, bytes.size());
        pending_.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (take < need)
            return;
        decode(pending_);
        pending_.clear();
    }
    const qsizetype complete = completeLength(bytes);
    decode(bytes.first(complete));
    pending_ = bytes.sliced(complete).toByteArray();
}

void Utf8Decoder::finish()
{
    if (!pending_.isEmpty())
        decode(pending_); // an incomplete character: an error
    pending_.clear();
}

QString Utf8Decoder::takeText()
{
    text_.truncate(used_);
    return std::move(text_);
}

void Utf8Decoder::decode(QByteArrayView bytes)
{
    if (failed_ || bytes.isEmpty())
        return;
    if (text_.size() - used_ < bytes.size())
        text_.resize(used_ + bytes.size());
    QChar* const start = text_.data();
    QChar* const end = decoder_.appendToBuffer(start + used_, bytes);
    if (decoder_.hasError())
        failed_ = true;
    used_ = end - start;
}

} // namespace kestrova
