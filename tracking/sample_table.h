#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <vector>

namespace velmora {

/// `sampleTable`: 15000 rows of 4 single-precision values, rows numbered from 1,
/// allocated once for the whole run. Tests may ask for fewer rows, to fill it quickly.
class SampleTable {
public:
    static constexpr int Rows = 15000;
    enum Column { XError = 1, YError = 2, Sequence = 3, MinuteMark = 4 };

    explicit SampleTable(int rows = Rows);

    /// Value at `row` (1..rows()) and `column` (1..4). Out-of-range access is a programming error.
    float at(int row, int column) const { return m_rows[index(row)][column - 1]; }
    void set(int row, int column, float value) { m_rows[index(row)][column - 1] = value; }

    int rows() const { return int(m_rows.size()); }
    /// Rows `first` to `last` at once, for reading many in a row; both must be rows.
    std::span<const std::array<float, 4>> rowRange(int first, int last) const
    {
        const std::size_t from = index(first), to = index(last);
        if (to < from)
            std::abort();
        return {m_rows.data() + from, to - from + 1};
    }
    bool isRow(int row) const { return row >= 1 && row <= rows(); }

private:
    // Inline: a full graph redraw reads three values a row.
    std::size_t index(int row) const
    {
        // Never write outside the table: a wrong row is a bug we want to see at once.
        if (!isRow(row))
            std::abort();
        return std::size_t(row - 1);
    }
    std::vector<std::array<float, 4>> m_rows;
};

} // namespace velmora
