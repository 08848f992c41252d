#pragma once
// The context a quote is taken in: kContextLength characters of the page's
// text on either side of it (runs of blanks count as one blank) and its
// position in the page's text.
#include "core/anchor/quote_anchor.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kestrova {

inline constexpr qsizetype kContextLength = 32;

// The text before raw position `start` and after `end`, each up to
// kContextLength characters with blank runs as one blank.
QString contextBefore(QStringView pageText, qsizetype start);
QString contextAfter(QStringView pageText, qsizetype end);

// The quote `quote` (a quote's text as the note holds it) as it stands in
// the page's text: its context and position where its text is found, at
// the place nearest `near` (a raw position; -1 for the first place).
// nullopt when the page's text does not hold it (blanks and case aside).
std::optional<QuoteSelector> quoteInPage(QStringView pageText, const QString& quote, qsizetype near = -1);

} // namespace kestrova
