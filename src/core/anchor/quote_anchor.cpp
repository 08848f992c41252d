/*
 * Turns quotes into places in a page's raw text, working in folded positions until placed() maps
 * them back. run() first tests each quote at its remembered position; those that fail there
 * register pieces with one shared SeedScan, which then walks the page once for them all. The hits
 * yield exact places for bestExact to choose from or, where there are none, starting points for
 * bestFuzzy. All pieces must be added before the scan runs, and hits mean nothing until it has. A
 * quote that folds to nothing keeps the default orphan anchor.
 */
#include "core/anchor/quote_anchor.h"

#include "core/anchor/fuzzy_match.h"
#include "core/anchor/seed_scan.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

QString anchorStatusName(AnchorStatus status)
{
    switch (status) {
    case AnchorStatus::exact:
        return QStringLiteral("exact");
    case AnchorStatus::moved:
        return QStringLiteral("moved");
    case AnchorStatus::changed:
        return QStringLiteral("changed");
    case AnchorStatus::orphan:
        break;
    }
    return QStringLiteral("orphan");
}

namespace {

constexpr QChar kEllipsis(0x2026);
// Places of a quote's exact text looked at, and hits of a piece of it.
constexpr int kMaxExactPlaces = 4096;
// Lower than the limit for a quote's first piece, whose hits must list the exact places; the other
// pieces only vote for a start, and a frequent one tells little.
constexpr int kMaxPieceHits = 64;
constexpr int kMaxPieces = 12;
constexpr int kMaxBand = 32;
constexpr int kMaxFuzzyTries = 4;

// A quote folded, with its context and where it was.
struct Wanted {
    QString exact, prefix, suffix;
    // -1 when unknown; equals the folded size when the old position lies past the last kept
    // character, so it is not always a valid index.
    qsizetype hint = -1; // folded position
    bool cut = false;
    int firstPiece = -1; // the piece at the quote's start (its exact places)
    std::vector<std::pair<int, qsizetype>> pieces; // piece, offset of its start from the quote's start
    bool hasContext() const { return !prefix.isEmpty() || !suffix.isEmpty(); }
};

Wanted wantedOf(const FoldedText& page, const QuoteSelector& q)
{
    Wanted w;
    QStringView exact = QStringView(q.exact).trimmed();
    w.cut = exact.endsWith(kEllipsis);
    // Taken off before folding, since an ellipsis is no blank and would otherwise have to match
    // the page.
    if (w.cut)
        exact.chop(1);
    w.exact = foldText(exact);
    w.prefix = foldText(q.prefix);
    w.suffix = foldText(q.suffix);
    if (q.position >= 0)
        w.hint = page.foldedAt(q.position);
    return w;
}

double similarity(QStringView wanted, QStringView found)
{
    if (wanted.isEmpty())
        return 1;
    // Edits as a share of the wanted length: 2 edits against 32 characters give 0.9375.
    return std::max(0.0, 1.0 - double(editDistance(wanted, found)) / double(wanted.size()));
}

class Anchoring {
public:
    Anchoring(const FoldedText& page)
        : page_(page)
        , t_(page.text())
    {
    }

    std::vector<Anchor> run(const std::vector<QuoteSelector>& quotes);

private:
    QStringView before(qsizetype start, qsizetype length) const
    {
        const qsizetype from = std::max<qsizetype>(0, start - length);
        return t_.sliced(from, start - from);
    }
    QStringView after(qsizetype end, qsizetype length) const
    {
        const qsizetype e = std::min(end, t_.size());
        return t_.sliced(e, std::min(length, t_.size() - e));
    }
    bool contextHolds(const Wanted& w, qsizetype start, qsizetype end) const
    {
        // An empty side matches an empty slice and so holds anywhere. Near the page's edge the
        // slice comes out shorter than the context, and the comparison fails.
        return before(start, w.prefix.size()) == w.prefix && after(end, w.suffix.size()) == w.suffix;
    }
    double score(const Wanted& w, double quoteSimilarity, qsizetype start, qsizetype end) const;
    Anchor placed(const Wanted& w, AnchorStatus status, qsizetype start, qsizetype end, double score) const;
    std::vector<qsizetype> exactPlaces(const Wanted& w) const;
    Anchor bestExact(const Wanted& w, const std::vector<qsizetype>& places) const;
    Anchor bestFuzzy(const Wanted& w) const;
    void addPieces(Wanted& w);

    // The page belongs to the caller and t_ is a view into its text, so it must outlive this
    // object.
    const FoldedText& page_;
    QStringView t_;
    SeedScan seeds_;
};

// A weighted mean over the parts that are known, so that a quote without context or position is
// not marked down for lacking them. A quote similarity of 0.9 with both contexts intact and no
// position gives (45 + 20 + 20) / 90, about 0.94.
double Anchoring::score(const Wanted& w, double quoteSimilarity, qsizetype start, qsizetype end) const
{
    double sum = kQuoteWeight * quoteSimilarity, weights = kQuoteWeight;
    if (!w.prefix.isEmpty()) {
        sum += kPrefixWeight * similarity(w.prefix, before(start, w.prefix.size()));
        weights += kPrefixWeight;
    }
    if (!w.suffix.isEmpty()) {
        sum += kSuffixWeight * similarity(w.suffix, after(end, w.suffix.size()));
        weights += kSuffixWeight;
    }
    if (w.hint >= 0) {
        const double distance = double(std::abs(start - w.hint));
        // At the old position this adds the full 20, at 512 folded characters from it 10, at 1024
        // only 5.
        sum += kPositionWeight * std::exp2(-distance / kPositionScale);
        weights += kPositionWeight;
    }
    return sum / weights;
}

Anchor Anchoring::placed(const Wanted& w, AnchorStatus status, qsizetype start, qsizetype end, double score) const
{
    // The ellipsis of a quote taken whole stands on the page: it is part of the place.
    if (w.cut && end < t_.size() && t_[end] == kEllipsis)
        ++end;
    Anchor a;
    a.status = status;
    a.start = page_.rawAt(start);
    // Taken from the last character inside the place, because rawAt(end) would take in blanks
    // after the quote and has no entry at the page's end. This needs start < end.
    a.end = page_.rawAt(end - 1) + 1;
    a.score = score;
    return a;
}

void Anchoring::addPieces(Wanted& w)
{
    const qsizetype m = w.exact.size();
    // A quote shorter than a seed keeps firstPiece at -1: exactPlaces then searches the page
    // directly and bestFuzzy gives up.
    if (m < kSeedLength)
        return;
    w.firstPiece = seeds_.add(QStringView(w.exact).first(kSeedLength), kMaxExactPlaces);
    // Pieces spread over the quote: a changed passage keeps some of them.
    const qsizetype count = std::min<qsizetype>(kMaxPieces, m / kSeedLength);
    for (qsizetype k = 1; k < count; ++k) {
        // Piece 0 is firstPiece, so k starts at 1. For m = 40 the count is 5 and the offsets are
        // 8, 16, 24 and 32; the last piece ends where the quote ends.
        const qsizetype offset = (m - kSeedLength) * k / std::max<qsizetype>(1, count - 1);
        w.pieces.push_back({seeds_.add(QStringView(w.exact).sliced(offset, kSeedLength), kMaxPieceHits), offset});
    }
    // The context's ends next to the quote point at it too.
    if (w.prefix.size() >= kSeedLength)
        w.pieces.push_back({seeds_.add(QStringView(w.prefix).last(kSeedLength), kMaxPieceHits), -kSeedLength});
    // The suffix begins m characters after the quote's start, so a hit minus m points back to that
    // start if the quote kept its length.
    if (w.suffix.size() >= kSeedLength)
        w.pieces.push_back({seeds_.add(QStringView(w.suffix).first(kSeedLength), kMaxPieceHits), m});
}

std::vector<qsizetype> Anchoring::exactPlaces(const Wanted& w) const
{
    std::vector<qsizetype> places;
    const qsizetype m = w.exact.size();
    // An exact place must begin with the quote's first piece, so checking that piece's hits is
    // enough. A common piece has lost its hits, which is why the direct search below takes over;
    // it resumes at at + 1 so that overlapping places count too.
    if (w.firstPiece >= 0 && !seeds_.common(w.firstPiece)) {
        for (qsizetype at : seeds_.hits(w.firstPiece)) {
            if (at + m <= t_.size() && t_.sliced(at, m) == w.exact)
                places.push_back(at);
        }
        return places;
    }
    for (qsizetype at = t_.indexOf(w.exact); at >= 0 && places.size() < std::size_t(kMaxExactPlaces);
         at = t_.indexOf(w.exact, at + 1))
        places.push_back(at);
    return places;
}

Anchor Anchoring::bestExact(const Wanted& w, const std::vector<qsizetype>& places) const
{
    // The list must not be empty, here and after the loop; run() calls this only when there are
    // places.
    const qsizetype m = w.exact.size();
    if (!w.hasContext() && w.hint < 0)
        return placed(w, AnchorStatus::exact, places.front(), places.front() + m, 1.0);
    qsizetype best = -1;
    double bestScore = -1;
    bool bestHolds = false;
    for (qsizetype at : places) {
        const bool holds = w.hasContext() && contextHolds(w, at, at + m);
        const double s = score(w, 1.0, at, at + m);
        // A place whose context holds beats one whose context does not, whatever their scores.
        // Otherwise a strictly higher score is needed, so the earlier place wins a tie.
        if (best < 0 || (holds && !bestHolds) || (holds == bestHolds && s > bestScore)) {
            best = at;
            bestScore = s;
            bestHolds = holds;
        }
    }
    // Without context there is nothing to contradict the place, so the one nearest the hint counts
    // as exact. With context that holds nowhere, the place is moved and keeps its score.
    const bool exact = bestHolds || !w.hasContext();
    return placed(w, exact ? AnchorStatus::exact : AnchorStatus::moved, best, best + m, exact ? 1.0 : bestScore);
}

Anchor Anchoring::bestFuzzy(const Wanted& w) const
{
    const qsizetype m = w.exact.size();
    if (m < kSeedLength || (!w.hasContext() && m < kMinUnconfirmedFuzzy))
        return {};
    // For m = 40 this allows 12 edits and a band of 12; for m = 200 it allows 60 edits while the
    // band stops at 32.
    const int budget = int(std::min<qsizetype>(256, qsizetype(std::floor(m * (1.0 - kMinQuoteSimilarity)))));
    const int band = std::min(kMaxBand, std::max(1, budget));
    // Where the quote would start by each piece found.
    std::vector<qsizetype> starts;
    // The quote's first piece, where it is rare enough to tell.
    if (w.firstPiece >= 0 && !seeds_.common(w.firstPiece) && seeds_.hits(w.firstPiece).size() <= std::size_t(kMaxPieceHits))
        starts = seeds_.hits(w.firstPiece);
    for (const auto& [piece, offset] : w.pieces) {
        if (seeds_.common(piece))
            continue;
        // A hit at 108 of the piece with offset 8 votes for 100. Near the page's start the result
        // can be negative; bestFuzzyPlace skips columns outside the text.
        for (qsizetype hit : seeds_.hits(piece))
            starts.push_back(hit - offset);
    }
    std::sort(starts.begin(), starts.end());
    // Starts close together are one place; the places most pieces agree on are tried.
    struct Group {
        qsizetype start;
        int votes;
    };
    std::vector<Group> groups;
    // Sorted starts chain together while each gap is at most band / 2 + 1. With a band of 12 that
    // is 7, so 100, 105, 111 and 130 make one group at 105 with three votes and one at 130 with
    // one.
    for (std::size_t i = 0; i < starts.size();) {
        std::size_t j = i;
        while (j + 1 < starts.size() && starts[j + 1] - starts[j] <= band / 2 + 1)
            ++j;
        groups.push_back({starts[(i + j) / 2], int(j - i + 1)});
        i = j + 1;
    }
    // Stable, so groups with equal votes stay in page order and the cut below drops the later
    // ones.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.votes > b.votes; });
    if (groups.size() > std::size_t(kMaxFuzzyTries))
        groups.resize(kMaxFuzzyTries);
    // Added after the cut, so the old position is tried however few pieces point at it.
    if (w.hint >= 0)
        groups.push_back({w.hint, 0});

    // The best place and the best one apart from it (not overlapping it).
    struct Scored {
        FuzzyPlace place;
        double score = -1;
    };
    Scored best, second;
    for (const Group& g : groups) {
        const FuzzyPlace p = bestFuzzyPlace(w.exact, t_, g.start, band, budget);
        if (p.start < 0)
            continue;
        const double q = 1.0 - double(p.distance) / double(m);
        if (q < kMinQuoteSimilarity)
            continue;
        const Scored here{p, w.hasContext() || w.hint >= 0 ? score(w, q, p.start, p.end) : q};
        // A place overlapping the current best is taken as the same passage reached from another
        // group. It may replace the best but does not become its rival, or a passage could make
        // its own quote an orphan.
        const bool overlapsBest = best.score >= 0 && p.start < best.place.end && best.place.start < p.end;
        if (here.score > best.score) {
            if (!overlapsBest)
                second = best;
            best = here;
        } else if (!overlapsBest && here.score > second.score) {
            second = here;
        }
    }
    // best.score is still -1 when no group gave a place, so that case ends here too. Scores of
    // 0.90 and 0.88 also end here, their lead of 0.02 being too small.
    if (best.score < kMinScore || (second.score >= 0 && best.score - second.score < kMinScoreLead))
        return {};
    return placed(w, AnchorStatus::changed, best.place.start, best.place.end, best.score);
}

std::vector<Anchor> Anchoring::run(const std::vector<QuoteSelector>& quotes)
{
    std::vector<Anchor> anchors(quotes.size());
    std::vector<Wanted> wanted(quotes.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        Wanted& w = wanted[i];
        w = wantedOf(page_, quotes[i]);
        const qsizetype m = w.exact.size();
        if (m == 0)
            continue;
        // Most quotes stand where they were taken, in the same words.
        if (w.hint >= 0 && w.hasContext() && w.hint + m <= t_.size() && t_.sliced(w.hint, m) == w.exact
            && contextHolds(w, w.hint, w.hint + m)) {
            // No other place could beat this one in bestExact: the context holds and the distance
            // to the hint is 0.
            anchors[i] = placed(w, AnchorStatus::exact, w.hint, w.hint + m, 1.0);
            continue;
        }
        addPieces(w);
        open.push_back(i);
    }
    if (open.empty())
        return anchors;
    seeds_.run(t_);
    for (std::size_t i : open) {
        const std::vector<qsizetype> places = exactPlaces(wanted[i]);
        anchors[i] = places.empty() ? bestFuzzy(wanted[i]) : bestExact(wanted[i], places);
    }
    return anchors;
}

} // namespace

std::vector<Anchor> anchorQuotes(const FoldedText& page, const std::vector<QuoteSelector>& quotes)
{
    return Anchoring(page).run(quotes);
}

std::vector<Anchor> anchorQuotes(QStringView pageText, const std::vector<QuoteSelector>& quotes)
{
    // The temporary FoldedText lives until this statement ends, and the anchors hold plain
    // positions, so nothing refers to it afterwards.
    return anchorQuotes(FoldedText(pageText), quotes);
}

} // namespace kestrova
