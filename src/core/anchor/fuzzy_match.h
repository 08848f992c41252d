#pragma once
// Approximate matching of a short text against a stretch of a longer one,
// by edit distance (one insertion, deletion or substitution of a UTF-16
// unit costs one).
#include <QStringView>

namespace kestrova {

// The edit distance between `a` and `b`. Meant for short texts (the
// context of a quote): it costs |a| * |b|.
int editDistance(QStringView a, QStringView b);

struct FuzzyPlace {
    qsizetype start = -1; // in the text searched; -1 when none within the budget
    qsizetype end = -1;   // one past the last character
    int distance = 0;
};

// The place in `text` where `pattern` matches with the fewest edits, its
// start within `band` characters of `startNear`: the alignment may drift
// from that diagonal by `band` characters in either direction. At most
// `budget` edits; a place with fewer edits wins, then the one whose start is
// nearer `startNear`. Costs |pattern| * (2 * band + 1).
FuzzyPlace bestFuzzyPlace(QStringView pattern, QStringView text, qsizetype startNear, int band, int budget);

} // namespace kestrova
