/*
 * Folds text for comparison, one code point at a time, and can record where each result character
 * came from. ASCII takes a short path; other code points go through a per-thread cache of folded
 * forms.
 */
#include "core/notes/search_fold.h"

#include <QHash>

namespace kestrova {

namespace {

// The search form of one code point beyond ASCII.
QString foldCodePoint(char32_t cp)
{
    thread_local QHash<char32_t, QString> cache;
    const auto it = cache.constFind(cp);
    if (it != cache.constEnd())
        return it.value();
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    QString out;
    const QList<uint> points = decomposed.toUcs4();
    for (const uint p : points) {
        // "é" decomposes to "e" and U+0301; dropping the mark leaves "e".
        if (QChar::category(p) == QChar::Mark_NonSpacing)
            continue;
        if (p == 0x00DF || p == 0x1E9E) {   // ß, ẞ: full case folding
            out += QLatin1String("ss");
            continue;
        }
        const char32_t folded = QChar::toCaseFolded(p);
        out += QString::fromUcs4(&folded, 1);
    }
    // Bounds the cache at 4096 entries per thread; later code points are still folded, just not
    // stored.
    if (cache.size() < 4096)
        cache.insert(cp, out);
    return out;
}

} // namespace

QString foldForSearch(QStringView text, std::vector<int>* origins)
{
    QString out;
    out.reserve(text.size());
    if (origins) {
        origins->clear();
        origins->reserve(std::size_t(text.size()));
    }
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out += QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            if (origins)
                origins->push_back(int(i));
            ++i;
            continue;
        }
        char32_t cp = c;
        qsizetype width = 1;
        // A surrogate without its partner is taken as a single unit, so the loop still advances.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            width = 2;
        }
        const QString folded = foldCodePoint(cp);
        out += folded;
        // Adds one origin per folded character, keeping `origins` as long as the result: "aß"
        // gives "ass" with 0, 1, 1. A lone combining mark adds nothing to either.
        if (origins)
            origins->insert(origins->end(), std::size_t(folded.size()), int(i));
        i += width;
    }
    return out;
}

} // namespace kestrova
