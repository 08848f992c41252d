/*
 * Runs the bytes through a Utf8Decoder; finish() comes before ok() because it reports a cut-off
 * last character.
 */
#include "core/notesfile/utf8.h"

#include "core/notesfile/text_stages.h"

namespace kestrova {

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    Utf8Decoder decoder(bytes.size());
    decoder.write(bytes);
    decoder.finish();
    if (!decoder.ok())
        return std::nullopt;
    return decoder.takeText();
}

} // namespace kestrova
