#include "core/anchor/fuzzy_match.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kestrova {

int editDistance(QStringView a, QStringView b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

FuzzyPlace bestFuzzyPlace(QStringView pattern, QStringView text, qsizetype startNear, int band, int budget)
{
    // Cells along the diagonal that starts at `startNear`: row i (pattern
    // characters taken) and offset d in [-band, band] stand for the text
    // column j = startNear + i + d (text characters taken). Row 0 costs
    // nothing anywhere in the band: the match may start at any of its columns.
    const int width = 2 * band + 1;
    const qsizetype m = pattern.size();
    const qsizetype n = text.size();
    constexpr int kFar = std::numeric_limits<int>::max() / 2;
    std::vector<int> cost(static_cast<std::size_t>(width)), previousCost(static_cast<std::size_t>(width));
    std::vector<qsizetype> from(static_cast<std::size_t>(width)), previousFrom(static_cast<std::size_t>(width));
    for (int d = 0; d < width; ++d) {
        const qsizetype j = startNear + d - band;
        const bool inside = j >= 0 && j <= n;
        previousCost[std::size_t(d)] = inside ? 0 : kFar;
        previousFrom[std::size_t(d)] = j;
    }
    for (qsizetype i = 1; i <= m; ++i) {
        int rowBest = kFar;
        for (int d = 0; d < width; ++d) {
            const qsizetype j = startNear + i + d - band;
            int best = kFar;
            qsizetype start = -1;
            if (j >= 0 && j <= n) {
                // Pattern character i-1 against text character j-1.
                if (j >= 1 && previousCost[std::size_t(d)] < kFar) {
                    best = previousCost[std::size_t(d)] + (pattern[i - 1] == text[j - 1] ? 0 : 1);
                    start = previousFrom[std::size_t(d)];
                }
                // Pattern character i-1 left out (the text column stays).
                if (d + 1 < width && previousCost[std::size_t(d + 1)] + 1 < best) {
                    best = previousCost[std::size_t(d + 1)] + 1;
                    start = previousFrom[std::size_t(d + 1)];
                }
                // Text character j-1 left out (the pattern row stays).
                if (d > 0 && j >= 1 && cost[std::size_t(d - 1)] + 1 < best) {
                    best = cost[std::size_t(d - 1)] + 1;
                    start = from[std::size_t(d - 1)];
                }
            }
            cost[std::size_t(d)] = best;
            from[std::size_t(d)] = start;
            rowBest = std::min(rowBest, best);
        }
        std::swap(cost, previousCost);
        std::swap(from, previousFrom);
        // Every cell over budget: no place can come back under it.
        if (rowBest > budget)
            return {};
    }
    FuzzyPlace place;
    int bestCost = budget + 1;
    qsizetype bestDrift = 0;
    for (int d = 0; d < width; ++d) {
        const int c = previousCost[std::size_t(d)];
        if (c > budget || c >= kFar)
            continue;
        const qsizetype start = previousFrom[std::size_t(d)];
        const qsizetype end = startNear + m + d - band;
        if (end <= start)
            continue;
        const qsizetype drift = start > startNear ? start - startNear : startNear - start;
        if (c < bestCost || (c == bestCost && drift < bestDrift)) {
            bestCost = c;
            bestDrift = drift;
            place = {start, end, c};
        }
    }
    return place;
}

} // namespace kestrova
