// The tops of rows kept as rows come, go and change height: after every
// step of a random sequence they must be the running sum of the heights,
// and each point must find the row that holds it.
#include "app/notes/row_offsets.h"

#include <QtTest>

#include <numeric>
#include <random>

using namespace kestrova;

// Checks RowOffsets against a plain vector of heights. The random test applies each change to both
// and then lets verifySame compare them row by row, so the two must always be changed together.
// The other test uses fixed heights to look at points beyond the ends.
class TestRowOffsets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsInsertsRemovalsAndNewHeights();
    void pointsOutsideFindTheNearestRow();
};

namespace {

// Sums the tops afresh from the heights, so an error in the kept tops cannot hide. Every height
// must be at least 1, or a row would have no pixel to look up.
void verifySame(const RowOffsets& offsets, const std::vector<int>& heights)
{
    QCOMPARE(offsets.count(), int(heights.size()));
    int top = 0;
    for (int row = 0; row < int(heights.size()); ++row) {
        QCOMPARE(offsets.top(row), top);
        QCOMPARE(offsets.height(row), heights[std::size_t(row)]);
        // Its first and last pixel.
        QCOMPARE(offsets.rowAt(top), row);
        QCOMPARE(offsets.rowAt(top + heights[std::size_t(row)] - 1), row);
        top += heights[std::size_t(row)];
    }
    QCOMPARE(offsets.total(), top);
}

} // namespace

void TestRowOffsets::followsInsertsRemovalsAndNewHeights()
{
    // A fixed seed gives the same sequence on each run, so a reported step can be reproduced.
    std::mt19937 random(39);
    auto someHeights = [&](int count) {
        std::vector<int> h(static_cast<std::size_t>(count));
        for (int& v : h)
            v = 1 + int(random() % 90);
        return h;
    };
    RowOffsets offsets;
    std::vector<int> heights;
    for (int step = 0; step < 400; ++step) {
        const int count = int(heights.size());
        // Runs from 0 to count inclusive; count itself means behind the last row.
        const int at = count ? int(random() % std::uint32_t(count + 1)) : 0;
        switch (random() % 4) {
        case 0:
        case 1: {   // in front, inside, at the end
            const std::vector<int> fresh = someHeights(1 + int(random() % 3));
            offsets.insert(at, fresh);
            heights.insert(heights.begin() + at, fresh.begin(), fresh.end());
            break;
        }
        case 2:
            if (at < count) {
                // Never reaches past the end: with 10 rows and at 9, min(3, 1) allows just one.
                const int gone = 1 + int(random() % std::uint32_t(std::min(3, count - at)));
                offsets.remove(at, gone);
                heights.erase(heights.begin() + at, heights.begin() + at + gone);
            }
            break;
        case 3:
            if (at < count) {
                const std::vector<int> fresh = someHeights(1 + int(random() % std::uint32_t(std::min(4, count - at))));
                offsets.setHeights(at, fresh);
                std::copy(fresh.begin(), fresh.end(), heights.begin() + at);
            }
            break;
        }
        verifySame(offsets, heights);
        // A failed QCOMPARE leaves only verifySame, so the loop has to stop itself.
        if (QTest::currentTestFailed()) {
            qWarning("after step %d", step);
            return;
        }
    }
    const std::vector<int> all = someHeights(50);
    offsets.assign(all);
    verifySame(offsets, all);
    offsets.clear();
    QCOMPARE(offsets.count(), 0);
    QCOMPARE(offsets.rowAt(0), -1);
}

void TestRowOffsets::pointsOutsideFindTheNearestRow()
{
    RowOffsets offsets;
    // The tops are 0, 10 and 30 and the total is 60, so 60 is the first point below the rows.
    offsets.assign({10, 20, 30});
    QCOMPARE(offsets.rowAt(-5), 0);
    QCOMPARE(offsets.rowAt(9), 0);
    QCOMPARE(offsets.rowAt(10), 1);
    QCOMPARE(offsets.rowAt(59), 2);
    QCOMPARE(offsets.rowAt(60), 2);
    QCOMPARE(offsets.rowAt(1000), 2);
}

QTEST_GUILESS_MAIN(TestRowOffsets)
#include "tst_row_offsets.moc"
