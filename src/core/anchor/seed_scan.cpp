#include "core/anchor/seed_scan.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kestrova {

namespace {

constexpr std::uint64_t kBase = 0x100000001B3ull; // odd: multiplying by it loses nothing mod 2^64
constexpr int kFilterBits = 18;

std::uint64_t hashOf(QStringView piece)
{
    std::uint64_t h = 0;
    for (QChar c : piece)
        h = h * kBase + c.unicode();
    return h;
}

inline std::size_t filterSlot(std::uint64_t h)
{
    return std::size_t((h * 0x9E3779B97F4A7C15ull) >> (64 - kFilterBits));
}

} // namespace

int SeedScan::add(QStringView piece, int maxHits)
{
    pieces_.push_back(Piece{piece.toString(), maxHits, false, 0, {}});
    return int(pieces_.size()) - 1;
}

void SeedScan::run(QStringView text)
{
    if (pieces_.empty() || text.size() < kSeedLength)
        return;
    // How many pieces still looked for fall in each hash slot: most windows
    // are ruled out there before any table look-up, and a piece that turns
    // out common stops costing look-ups.
    std::vector<unsigned char> live(std::size_t(1) << kFilterBits, 0);
    std::vector<bool> on(std::size_t(1) << kFilterBits, false); // live > 0, in fewer bytes
    QMultiHash<std::uint64_t, int> byHash;
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        if (pieces_[p].text.size() != kSeedLength)
            continue;
        const std::uint64_t h = hashOf(pieces_[p].text);
        pieces_[p].hash = h;
        unsigned char& count = live[filterSlot(h)];
        count = count == 255 ? 255 : count + 1;
        on[filterSlot(h)] = true;
        byHash.insert(h, int(p));
    }
    std::uint64_t outFactor = 1;
    for (qsizetype i = 0; i < kSeedLength; ++i)
        outFactor *= kBase;
    const char16_t* t = text.utf16();
    std::uint64_t h = hashOf(text.first(kSeedLength));
    for (qsizetype at = 0;; ++at) {
        if (on[filterSlot(h)]) {
            for (auto it = byHash.constFind(h); it != byHash.constEnd() && it.key() == h; ++it) {
                Piece& piece = pieces_[std::size_t(*it)];
                if (piece.common || QStringView(t + at, kSeedLength) != piece.text)
                    continue;
                if (qsizetype(piece.hits.size()) >= piece.maxHits) {
                    piece.common = true;
                    piece.hits.clear();
                    piece.hits.shrink_to_fit();
                    // A full slot stays on: its count no longer tells.
                    const std::size_t slot = filterSlot(piece.hash);
                    if (live[slot] < 255 && --live[slot] == 0)
                        on[slot] = false;
                } else {
                    piece.hits.push_back(at);
                }
            }
        }
        if (at + kSeedLength >= text.size())
            break;
        h = h * kBase + t[at + kSeedLength] - outFactor * t[at];
    }
}

} // namespace kestrova
