#pragma once
// Finding quotes again in a page's text. A quote is found
//   1. as its exact text with the context it was taken in (status exact),
//   2. else as its exact text elsewhere (moved): the context decides between
//      several places, the position breaks ties, then the first place wins,
//   3. else approximately (changed): within an edit budget of 30% of the quote
//      (at most 256 edits), scored by the quote, its context and its
//      position; a place below the minimum score is no place, and neither
//      is one that another place scores about as well as,
//   4. else not at all (orphan): never a mark on other words.
// Texts are compared folded (folded_text.h): blanks and case aside. A quote
// cut short ("…" at its end) is looked for by the part it kept.
//
// Quotes taken before contexts were kept have neither context nor position:
// their exact text is exact wherever it stands first; only long ones (at
// least kMinUnconfirmedFuzzy folded characters) may be found approximately.
#include "core/anchor/folded_text.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace kestrova {

// What is known of a quote.
struct QuoteSelector {
    QString exact;           // the quote's text as the note holds it
    QString prefix;          // the page's text just before it (may be empty)
    QString suffix;          // and just after it
    qsizetype position = -1; // where it started in the page's text; -1 when unknown
};

enum class AnchorStatus { exact, moved, changed, orphan };

// "exact", "moved", "changed", "orphan".
QString anchorStatusName(AnchorStatus status);

struct Anchor {
    AnchorStatus status = AnchorStatus::orphan;
    qsizetype start = -1; // in the page's raw text, the first character found
    qsizetype end = -1;   // one past the last
    double score = 0;     // 0..1; 1 for the exact text in its context
};

// The scoring of approximate places: the weights of the quote's, the
// context's and the position's similarity, and the minimums. Position
// counts as much as either side of the context: a changed passage is far
// likelier near where it was than at similar words elsewhere; its
// similarity halves with every kPositionScale characters of distance.
inline constexpr double kQuoteWeight = 50, kPrefixWeight = 20, kSuffixWeight = 20, kPositionWeight = 20;
inline constexpr double kPositionScale = 512;
inline constexpr double kMinQuoteSimilarity = 0.7; // 1 - edits / quote length
inline constexpr double kMinScore = 0.75;
// Two approximate places whose scores lie closer than this leave the quote
// an orphan: a guess between them could mark the wrong words.
inline constexpr double kMinScoreLead = 0.03;
inline constexpr qsizetype kMinUnconfirmedFuzzy = 24;

// One anchor per quote, in order. The raw text is the page's text as
// FoldedText was made from.
std::vector<Anchor> anchorQuotes(const FoldedText& page, const std::vector<QuoteSelector>& quotes);
std::vector<Anchor> anchorQuotes(QStringView pageText, const std::vector<QuoteSelector>& quotes);

} // namespace kestrova
