#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace velmora {

/// `track_data`: 15000 rows of 4 single-precision values, rows numbered from 1,
/// allocated once for the whole run.
class SampleTable {
public:
    static constexpr int Rows = 15000;
    enum Column { XError = 1, YError = 2, Sequence = 3, MinuteMark = 4 };

    SampleTable() : m_rows(Rows) {}

    /// Value at `row` (1..Rows) and `column` (1..4). Out-of-range access is a programming error.
    float at(int row, int column) const { return m_rows[index(row)][column - 1]; }
    void set(int row, int column, float value) { m_rows[index(row)][column - 1] = value; }

    static bool isRow(int row) { return row >= 1 && row <= Rows; }

private:
    // Inline: a full graph redraw reads three values a row.
    static std::size_t index(int row)
    {
        // Never write outside the table: a wrong row is a bug we want to see at once.
        if (!isRow(row))
            std::abort();
        return std::size_t(row - 1);
    }
    std::vector<std::array<float, 4>> m_rows;
};

} // namespace velmora
