/*
 * Converts between bytes and Base64 text piece by piece, so that a pipeline need not hold a second
 * whole copy. The encoder carries up to two bytes from one write() to the next, because padding
 * may appear only at the very end; finish() must therefore run once after the last piece. The
 * decoder cuts at multiples of four characters, so each slice decodes on its own.
 */
#include "core/notesfile/base64_stages.h"

#include "core/notesfile/base64.h"

#include <algorithm>

namespace kestrova {
namespace {

// Base64 characters taken at once (a multiple of four).
constexpr std::size_t kTextSlice = 128 * 1024;

} // namespace

Base64Encoder::Base64Encoder(ByteSink& next)
    : next_(next)
{
}

void Base64Encoder::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    text_.resize(0); // keeps the buffer
    // A group of three begun by the last piece is completed first.
    if (carried_ > 0) {
        while (carried_ < 3 && !bytes.isEmpty()) {
            carry_[carried_++] = bytes.front();
            bytes = bytes.sliced(1);
        }
        if (carried_ < 3)
            return;
        appendBase64(text_, QByteArrayView(carry_, 3));
        carried_ = 0;
    }
    // With two bytes carried and five coming in, one completes the group, three are encoded here
    // and one is carried on.
    const qsizetype whole = bytes.size() / 3 * 3;
    appendBase64(text_, bytes.first(whole));
    for (qsizetype i = whole; i < bytes.size(); ++i)
        carry_[carried_++] = bytes[i];
    next_.write(text_);
}

void Base64Encoder::finish()
{
    text_.resize(0);
    appendBase64(text_, QByteArrayView(carry_, carried_));
    carried_ = 0;
    if (!text_.isEmpty())
        next_.write(text_);
    next_.finish();
}

bool decodeBase64To(std::string_view text, ByteSink& next)
{
    if (decodedBase64Length(text) < 0)
        return false;
    QByteArray bytes(qsizetype(kTextSlice / 4 * 3), Qt::Uninitialized);
    while (!text.empty()) {
        const std::string_view slice = text.substr(0, std::min(text.size(), kTextSlice));
        text.remove_prefix(slice.size());
        // decodeBase64Into() accepts padding at the end of any slice, so only this test refuses it
        // in mid-text. Slices already handed on are not taken back.
        if (!text.empty() && slice.back() == '=')
            return false; // padding before the end
        if (!decodeBase64Into(slice, bytes.data()))
            return false;
        next.write(QByteArrayView(bytes.constData(), decodedBase64Length(slice)));
    }
    next.finish();
    return true;
}

} // namespace kestrova
