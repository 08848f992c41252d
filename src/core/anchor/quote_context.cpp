/*
 * Gathers the text around a quote and builds the selector by which it can be found again.
 * contextBefore walks backwards from the quote and contextAfter forwards. Both hold a run of
 * blanks back until another character follows, so blanks at the page's edge leave no space behind.
 */
#include "core/anchor/quote_context.h"

#include <algorithm>

namespace kestrova {

QString contextBefore(QStringView pageText, qsizetype start)
{
    QString reversed;
    bool blank = false;
    for (qsizetype i = std::min(start, pageText.size()) - 1; i >= 0 && reversed.size() < kContextLength; --i) {
        const QChar c = pageText[i];
        if (isFoldedBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            reversed += u' ';
        blank = false;
        if (reversed.size() < kContextLength)
            reversed += c;
    }
    std::reverse(reversed.begin(), reversed.end());
    // A pair of surrogates reads the right way round again.
    for (qsizetype i = 0; i + 1 < reversed.size(); ++i) {
        if (reversed[i].isLowSurrogate() && reversed[i + 1].isHighSurrogate())
            std::swap(reversed[i], reversed[i + 1]);
    }
    return reversed;
}

QString contextAfter(QStringView pageText, qsizetype end)
{
    QString out;
    bool blank = false;
    for (qsizetype i = std::max<qsizetype>(0, end); i < pageText.size() && out.size() < kContextLength; ++i) {
        const QChar c = pageText[i];
        if (isFoldedBlank(c)) {
            blank = true;
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        // The space may have taken the last free place, so the length is tested again before the
        // character is added.
        if (out.size() < kContextLength)
            out += c;
    }
    return out;
}

std::optional<QuoteSelector> quoteInPage(QStringView pageText, const QString& quote, qsizetype near)
{
    QuoteSelector wanted;
    wanted.exact = quote;
    wanted.position = near;
    const Anchor a = anchorQuotes(pageText, {wanted}).front();
    // Without context, an exact text is chosen by its distance to `near` alone, or as the first
    // one when `near` is -1. An approximate find comes back as changed and is refused here.
    if (a.status != AnchorStatus::exact)
        return std::nullopt;
    QuoteSelector found = wanted;
    found.prefix = contextBefore(pageText, a.start);
    found.suffix = contextAfter(pageText, a.end);
    found.position = a.start;
    return found;
}

} // namespace kestrova
