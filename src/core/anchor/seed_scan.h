#pragma once
// Finds many short pieces of text in one long text in a single pass: each
// piece is kSeedLength characters, and the pass looks each window of the
// text up by a rolling hash. The cost is one walk over the text plus the
// hits, whatever the number of pieces.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace kestrova {

inline constexpr qsizetype kSeedLength = 8;

class SeedScan {
public:
    // Adds a piece (kSeedLength characters) and returns its number. A piece
    // found more than `maxHits` times is marked common and its hits dropped.
    int add(QStringView piece, int maxHits);
    // Finds every piece in `text`.
    void run(QStringView text);

    const std::vector<qsizetype>& hits(int piece) const { return pieces_[std::size_t(piece)].hits; }
    bool common(int piece) const { return pieces_[std::size_t(piece)].common; }

private:
    struct Piece {
        QString text;
        int maxHits = 0;
        bool common = false;
        std::uint64_t hash = 0;
        std::vector<qsizetype> hits;
    };
    std::vector<Piece> pieces_;
};

} // namespace kestrova
