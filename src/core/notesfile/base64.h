#pragma once
// Standard Base64 with padding (RFC 4648, section 4), whole or in pieces.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string_view>

namespace kestrova {

// The length of the Base64 text of `bytes` bytes.
constexpr qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// Appends the Base64 of bytes to out.
void appendBase64(QByteArray& out, QByteArrayView bytes);

// The decoded length of canonical Base64 text, or -1 when the length or the
// padding rules it out.
qsizetype decodedBase64Length(std::string_view text);

// Decodes canonical Base64 into out (decodedBase64Length(text) bytes);
// false for anything that is not (see decodeBase64Strict).
bool decodeBase64Into(std::string_view text, char* out);

// Canonical form only: no white space, length a multiple of 4, "=" only as
// the final padding, and unused bits of the last character zero. Anything
// else gives nullopt.
std::optional<QByteArray> decodeBase64Strict(std::string_view text);

// Whether text is canonical Base64 (as decodeBase64Strict takes it).
bool isCanonicalBase64(std::string_view text);

} // namespace kestrova
