/*
 * Passes bytes through AES-CBC or an HMAC on their way to the next stage. Both stages keep state
 * across write() calls and complete it in finish(), before they finish the next stage.
 */
#include "core/notesfile/cipher_stages.h"

#include <algorithm>

namespace kestrova {
namespace {

// Bytes taken at once: the buffer stays small enough for the caches.
constexpr qsizetype kCipherSlice = 96 * 1024;

} // namespace

CbcStage::CbcStage(AesCbc::Direction direction, const QByteArray& key, const QByteArray& iv, ByteSink& next)
    : cipher_(direction, key, iv)
    , next_(next)
    , buffer_(kCipherSlice + kAesBlockLength, Qt::Uninitialized)
{
}

void CbcStage::write(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const QByteArrayView slice = bytes.first(std::min(bytes.size(), kCipherSlice));
        bytes = bytes.sliced(slice.size());
        const qsizetype n = cipher_.update(slice, buffer_.data());
        if (n > 0)
            next_.write(QByteArrayView(buffer_.constData(), n));
    }
}

void CbcStage::finish()
{
    // If the cipher throws here, the next stage is never finished, though it already holds the
    // earlier output.
    const qsizetype n = cipher_.finish(buffer_.data());
    if (n > 0)
        next_.write(QByteArrayView(buffer_.constData(), n));
    next_.finish();
}

MacStage::MacStage(const QByteArray& key, QByteArrayView first, ByteSink* next)
    : hmac_(key)
    , next_(next)
{
    hmac_.update(first);
}

void MacStage::write(QByteArrayView bytes)
{
    hmac_.update(bytes);
    if (next_)
        next_->write(bytes);
}

void MacStage::finish()
{
    // Must be set before next_ finishes: on a save, that call reaches the frame's tail, which
    // reads mac().
    mac_ = hmac_.final();
    if (next_)
        next_->finish();
}

} // namespace kestrova
