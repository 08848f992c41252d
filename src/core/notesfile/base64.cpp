/*
 * Encodes and decodes padded Base64 through tables built at compile time. Encoding joins three
 * bytes into a 24-bit number and looks up two characters for each 12-bit half; decoding ORs four
 * looked-up values back into that number. The decoders first have decodedBase64Length() check the
 * length, because paddingOf() and the loops rely on a non-empty multiple of four. A failed
 * decodeBase64Into() may already have written part of its output, so decodeBase64Strict() returns
 * its buffer only on success.
 */
#include "core/notesfile/base64.h"

#include <array>
#include <cstring>

namespace kestrova {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet, '=' among them, keep the value -1, so padding in the wrong
// place is caught like a foreign character.
constexpr std::array<signed char, 256> makeValues()
{
    std::array<signed char, 256> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return values;
}
constexpr std::array<signed char, 256> kValues = makeValues();

// The value of each character shifted into its place in a group of four
// (18, 12, 6, 0 bits); every other byte has the high bit set, so one test of
// the OR of a group finds any of them.
struct Shifted {
    std::array<quint32, 256> at[4];
};
// The largest valid entry is 63 << 18, or 0xFC0000, so bit 31 stays free as the error mark.
constexpr Shifted makeShifted()
{
    Shifted t{};
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 256; ++c) {
            const int v = kValues[std::size_t(c)];
            t.at[k][std::size_t(c)] = v < 0 ? 0x80000000u : quint32(v) << (18 - 6 * k);
        }
    }
    return t;
}
constexpr Shifted kShifted = makeShifted();

// The two characters of every 12-bit value, so that three bytes are written
// with two look-ups.
struct Pairs {
    std::array<std::array<char, 2>, 4096> pair;
};
constexpr Pairs makePairs()
{
    Pairs t{};
    for (int v = 0; v < 4096; ++v)
        t.pair[std::size_t(v)] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
    return t;
}
constexpr Pairs kPairs = makePairs();

// Needs at least two characters, so callers rule out empty text first. "====" counts as 2 here and
// is refused later, when its first character has no value.
std::size_t paddingOf(std::string_view text)
{
    return text.back() != '=' ? 0 : text[text.size() - 2] != '=' ? 1 : 2;
}

} // namespace

void appendBase64(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + base64Length(bytes.size()));
    char* o = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype whole = bytes.size() / 3 * 3;
    const auto& pairs = kPairs.pair;
    for (qsizetype i = 0; i < whole; i += 3) {
        // "Man" gives 0x4D616E, whose halves 0x4D6 and 0x16E look up "TW" and "Fu".
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(o, pairs[v >> 12].data(), 2);
        std::memcpy(o + 2, pairs[v & 0xFFF].data(), 2);
        o += 4;
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest > 0) {
        // A missing second byte counts as zero, which keeps the unused bits zero as the canonical
        // form requires: the single byte 0x4D becomes "TQ==".
        const quint32 v = (quint32(in[whole]) << 16) | (rest == 2 ? quint32(in[whole + 1]) << 8 : 0);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

qsizetype decodedBase64Length(std::string_view text)
{
    if (text.size() % 4 != 0)
        return -1;
    if (text.empty())
        return 0;
    return qsizetype(text.size() / 4 * 3 - paddingOf(text));
}

bool decodeBase64Into(std::string_view text, char* out)
{
    if (decodedBase64Length(text) < 0)
        return false;
    if (text.empty())
        return true;
    const std::size_t padding = paddingOf(text);
    auto* o = reinterpret_cast<unsigned char*>(out);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // A padded last group stays out of the fast loop, where '=' would count as an error.
    const std::size_t wholeQuads = text.size() - (padding ? 4 : 0);
    const auto& t = kShifted.at;
    for (std::size_t i = 0; i < wholeQuads; i += 4) {
        const quint32 v = t[0][in[i]] | t[1][in[i + 1]] | t[2][in[i + 2]] | t[3][in[i + 3]];
        if (v & 0x80000000u)
            return false;
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    if (padding) {
        const unsigned char* q = in + wholeQuads;
        const int a = kValues[q[0]], b = kValues[q[1]];
        const int c = padding == 1 ? kValues[q[2]] : 0;
        if ((a | b | c) < 0)
            return false;
        // The bits beyond the last whole byte must be zero in canonical Base64.
        if ((padding == 2 && (b & 0x0f) != 0) || (padding == 1 && (c & 0x03) != 0))
            return false;
        // "TQ==" has a = 19 and b = 16, so v is 0x4D0000 and gives the byte 0x4D. "TR==" would
        // give the same byte, but its low bits were refused above.
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            *o++ = static_cast<unsigned char>(v >> 8);
    }
    return true;
}

std::optional<QByteArray> decodeBase64Strict(std::string_view text)
{
    const qsizetype length = decodedBase64Length(text);
    if (length < 0)
        return std::nullopt;
    QByteArray out(length, Qt::Uninitialized);
    if (!decodeBase64Into(text, out.data()))
        return std::nullopt;
    return out;
}

bool isCanonicalBase64(std::string_view text)
{
    if (decodedBase64Length(text) < 0)
        return false;
    if (text.empty())
        return true;
    // The groups before the last with the decoder's look-ups, four chains
    // at a time; the last group decoded (which checks the padding).
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t body = text.size() - 4;
    const auto& t = kShifted.at;
    // Errors gather in bits and are tested once after the loop, so a bad character does not end
    // the scan early.
    quint32 bits = 0;
    for (std::size_t i = 0; i < body; i += 4)
        bits |= t[0][in[i]] | t[1][in[i + 1]] | t[2][in[i + 2]] | t[3][in[i + 3]];
    char last[3];
    return !(bits & 0x80000000u) && decodeBase64Into(text.substr(body), last);
}

} // namespace kestrova
