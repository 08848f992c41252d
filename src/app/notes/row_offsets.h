#pragma once
// Where each row of a list of rows of different heights starts: the running
// sum of their heights, kept as rows come, go or change height, so that a
// change of one row costs one pass of additions over the rows after it (no
// height is asked for again) and a point finds its row by a binary search.
#include <vector>

namespace kestrova {

class RowOffsets {
public:
    int count() const { return int(tops_.size()) - 1; }
    // The sum of every row's height.
    int total() const { return tops_.back(); }
    int top(int row) const { return tops_[std::size_t(row)]; }
    int height(int row) const { return tops_[std::size_t(row) + 1] - tops_[std::size_t(row)]; }
    // The row that holds `y` (0 <= y < total()); the nearest row outside;
    // -1 when there are no rows.
    int rowAt(int y) const;

    // Every row anew, of the given heights.
    void assign(const std::vector<int>& heights);
    // Rows of `heights` to stand at `row` .. row + heights.size() - 1.
    void insert(int row, const std::vector<int>& heights);
    void remove(int row, int count);
    // New heights for the rows from `row` on (heights.size() of them).
    void setHeights(int row, const std::vector<int>& heights);
    void clear() { tops_.assign(1, 0); }

private:
    void shiftFrom(std::size_t at, int by);
    std::vector<int> tops_{0};   // count() + 1 entries: each row's top, then the end
};

} // namespace kestrova
