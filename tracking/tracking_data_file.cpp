/*
 * Turns samples into text rows and text rows back into samples. Writing goes from the table
 * through one line formatter, so a whole saved text and a single appended line look the same.
 * Reading splits each line at blanks, checks that its fields are numbers whose errors fit a
 * sample, and stops at the first line that fails, so a caller gets either all the rows or one
 * message.
 */
#include "tracking_data_file.h"

#include "numbers.h"
#include "text_lines.h"

#include <algorithm>

namespace velmora {

std::string trackingDataLine(float x, float y, float sequence)
{
    return printedSingle(x) + printedSingle(y) + printedSingle(sequence) + "\r\n";
}

std::string trackingDataText(const SampleTable &table, int count)
{
    std::string text;
    // A negative count gives an empty text, and one past the table stops at its last row.
    const int rows = std::clamp(count, 0, table.rows());
    text.reserve(size_t(rows) * 24);
    for (int row = 1; row <= rows; ++row)
        text += trackingDataLine(table.at(row, SampleTable::XError), table.at(row, SampleTable::YError),
                                 table.at(row, SampleTable::Sequence));
    return text;
}

std::string withTxtExtension(const std::string &name)
{
    const std::string ending = ".txt";
    // The length test must come first: for a shorter name the unsigned subtraction would wrap
    // round.
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        return name;
    return name + ending;
}

namespace {

std::vector<std::string_view> blankSeparated(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        // The last field has no blank after it, so the search gives npos, which min cuts to the
        // line's length.
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

} // namespace

bool isTrackingDataLine(std::string_view line)
{
    const std::vector<std::string_view> fields = blankSeparated(line);
    bool numeric = fields.size() == 2 || fields.size() == 3;
    for (std::string_view field : fields)
        numeric = numeric && isNumeric(field);
    return numeric;
}

std::variant<std::vector<ReplayRow>, ReplayParseError> parseReplayRows(std::string_view text)
{
    std::vector<ReplayRow> rows;
    TextLines lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::vector<std::string_view> fields = blankSeparated(line);
        if (fields.empty())
            continue;
        if (!isTrackingDataLine(line))
            return ReplayParseError{"line " + std::to_string(lines.number())
                                    + " is not an X error, a Y error and a sequence number"};
        const double x = leadingNumber(fields[0]), y = leadingNumber(fields[1]);
        if (!fitsSingle(x) || !fitsSingle(y))
            return ReplayParseError{"line " + std::to_string(lines.number())
                                    + " holds an error beyond what a sample holds (about 3.4E+38)"};
        // Clamped before the cast, because converting a double outside int's range is undefined;
        // 5e12 becomes 1000000000.
        const int sequence = fields.size() == 3 ? int(std::clamp(leadingNumber(fields[2]), -1e9, 1e9)) : 0;
        rows.push_back({x, y, sequence});
    }
    return rows;
}

} // namespace velmora
