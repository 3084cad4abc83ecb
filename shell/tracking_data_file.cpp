/*
 * Builds the text of the tracking data file from the sample table and completes the file name.
 */
#include "tracking_data_file.h"

#include "numbers.h"

#include <algorithm>

namespace velmora {

std::string trackingDataText(const SampleTable &table, int count)
{
    std::string text;
    // A negative count gives an empty text, and one above the table's row constant is capped.
    const int rows = std::clamp(count, 0, SampleTable::Rows);
    text.reserve(size_t(rows) * 24);
    for (int row = 1; row <= rows; ++row) {
        text += printedSingle(table.at(row, SampleTable::XError));
        text += printedSingle(table.at(row, SampleTable::YError));
        text += printedSingle(table.at(row, SampleTable::Sequence));
        text += "\r\n";
    }
    return text;
}

std::string withTxtExtension(const std::string &name)
{
    const std::string ending = ".txt";
    // The length test comes first because the unsigned subtraction would wrap for names under four
    // characters.
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        return name;
    return name + ending;
}

} // namespace velmora
