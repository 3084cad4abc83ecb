#include "sample_table.h"

#include <cstdlib>

namespace velmora {

std::size_t SampleTable::index(int row)
{
    // Never write outside the table: a wrong row is a bug we want to see at once.
    if (!isRow(row))
        std::abort();
    return std::size_t(row - 1);
}

} // namespace velmora
