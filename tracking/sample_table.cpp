#include "sample_table.h"

#include <cstdlib>

namespace velmora {

SampleTable::SampleTable(int rows) : m_rows(std::size_t(rows >= 1 ? rows : 1)) {}

std::size_t SampleTable::index(int row) const
{
    // Never write outside the table: a wrong row is a bug we want to see at once.
    if (!isRow(row))
        std::abort();
    return std::size_t(row - 1);
}

} // namespace velmora
