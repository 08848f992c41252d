/*
 * Keeps the rows' tops as a running sum, with the total as one extra entry at the end. insert,
 * remove and setHeights work out the tops they touch, then shiftFrom moves the rest, the end
 * included, by the difference. Row numbers are not checked, so callers must keep them in range.
 */
#include "app/notes/row_offsets.h"

#include <algorithm>

namespace kestrova {

int RowOffsets::rowAt(int y) const
{
    if (count() == 0)
        return -1;
    // The last row whose top is at or above y.
    const auto after = std::upper_bound(tops_.begin() + 1, tops_.end() - 1, y);
    // The first top and the end are left out of the search, which clamps the result. Heights 10,
    // 20, 30 give tops 0, 10, 30, 60: y 10 finds row 1, y -5 row 0 and y 99 row 2.
    return int(after - tops_.begin()) - 1;
}

void RowOffsets::assign(const std::vector<int>& heights)
{
    tops_.resize(heights.size() + 1);
    int at = 0;
    for (std::size_t row = 0; row < heights.size(); ++row) {
        tops_[row] = at;
        at += heights[row];
    }
    tops_.back() = at;
}

void RowOffsets::shiftFrom(std::size_t at, int by)
{
    if (by == 0)
        return;
    for (auto it = tops_.begin() + std::ptrdiff_t(at); it != tops_.end(); ++it)
        *it += by;
}

void RowOffsets::insert(int row, const std::vector<int>& heights)
{
    const std::size_t at = std::size_t(row);
    std::vector<int> tops(heights.size());
    int sum = tops_[at];
    for (std::size_t i = 0; i < heights.size(); ++i) {
        tops[i] = sum;
        sum += heights[i];
    }
    const int added = sum - tops_[at];
    tops_.insert(tops_.begin() + std::ptrdiff_t(at), tops.begin(), tops.end());
    // Putting a row of 5 at row 1 of tops 0, 10, 30 first gives 0, 10, 10, 30; shifting from entry
    // 2 by 5 makes it 0, 10, 15, 35.
    shiftFrom(at + heights.size(), added);
}

void RowOffsets::remove(int row, int count)
{
    const std::size_t at = std::size_t(row);
    // Taken before the erase, while both tops still exist. Removing row 1 from 0, 10, 30, 60 loses
    // 20: 0, 30, 60 remain and become 0, 10, 40.
    const int gone = tops_[at + std::size_t(count)] - tops_[at];
    tops_.erase(tops_.begin() + std::ptrdiff_t(at), tops_.begin() + std::ptrdiff_t(at) + count);
    shiftFrom(at, -gone);
}

void RowOffsets::setHeights(int row, const std::vector<int>& heights)
{
    const std::size_t at = std::size_t(row);
    const std::size_t end = at + heights.size();
    const int before = tops_[end];
    int sum = tops_[at];
    for (std::size_t i = 0; i < heights.size(); ++i) {
        tops_[at + i] = sum;
        sum += heights[i];
    }
    shiftFrom(end, sum - before);
}

} // namespace kestrova
