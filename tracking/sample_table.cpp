#include "sample_table.h"

namespace velmora {

SampleTable::SampleTable(int rows) : m_rows(std::size_t(rows >= 1 ? rows : 1)) {}

} // namespace velmora
