/*
 * Drops blanks and lowers case one UTF-16 unit at a time, so that folded texts can be compared
 * unit by unit. foldText gives just the folded string; the FoldedText constructor also records the
 * raw index of each unit it keeps, and foldedAt searches that list to go the other way.
 */
#include "core/anchor/folded_text.h"

#include <algorithm>
#include <limits>

namespace kestrova {

bool isFoldedBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 32)
        return u == 32 || (u >= 9 && u <= 13);
    if (u < 0xA0)
        return false;
    return u == 0xA0 || u == 0xAD || u == 0x1680 || (u >= 0x2000 && u <= 0x200D) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

namespace {

// The lower case of `c` where it is one UTF-16 unit, else `c`.
inline QChar foldedChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : c;
    if (c.isSurrogate())
        return c;
    return c.toLower();
}

} // namespace

QString foldText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isFoldedBlank(c))
            out += foldedChar(c);
    }
    return out;
}

FoldedText::FoldedText(QStringView raw)
{
    // Positions are kept in 32 bits: a longer text is taken up to that length.
    raw = raw.first(std::min<qsizetype>(raw.size(), std::numeric_limits<qint32>::max()));
    // Both are sized for a text without blanks and cut to k after the loop: "A b" leaves "ab" and
    // {0, 2}.
    text_.resize(raw.size());
    rawAt_.resize(std::size_t(raw.size()));
    QChar* out = text_.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (isFoldedBlank(c))
            continue;
        out[k] = foldedChar(c);
        rawAt_[std::size_t(k)] = qint32(i);
        ++k;
    }
    text_.truncate(k);
    rawAt_.resize(std::size_t(k));
}

qsizetype FoldedText::foldedAt(qsizetype raw) const
{
    // The raw indexes ascend, which the binary search needs: with {0, 2}, raw 1 gives 1 and raw 3
    // gives 2, the size.
    return std::lower_bound(rawAt_.begin(), rawAt_.end(), raw, [](qint32 a, qsizetype b) { return a < b; }) - rawAt_.begin();
}

} // namespace kestrova
