// The tracking data file: every row the replay reads is the pair of numbers the C library
// reads in that line, an error beyond a single-precision sample makes its line a bad one, a
// rejected file names its first bad line, and the rows written by the
// save prompt read back to the same file (written, read and written again, it is unchanged).
#include "fuzz_check.h"
#include "numbers.h"
#include "reference_number.h"
#include "sample_table.h"
#include "tracking_data_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

/// The lines of `text` that hold a field, split into their fields, with their line numbers:
/// an independent reading of the file's layout, where LF, CR LF and a lone CR each end a line.
struct Line {
    int number;
    std::vector<std::string> fields;
};

std::vector<Line> linesWithFields(std::string_view text)
{
    std::string unified;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            continue;
        unified += text[k] == '\r' ? '\n' : text[k];
    }
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    while (start < unified.size()) {
        std::size_t end = unified.find('\n', start);
        if (end == std::string::npos)
            end = unified.size();
        const std::string line = unified.substr(start, end - start);
        start = end + 1;
        ++number;
        Line parsed{number, {}};
        std::string field;
        for (char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (!field.empty())
                    parsed.fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (!parsed.fields.empty())
            lines.push_back(parsed);
    }
    return lines;
}

/// Two or three numbers, the errors within what a single-precision sample holds.
bool isRow(const Line &line)
{
    if (line.fields.size() != 2 && line.fields.size() != 3)
        return false;
    for (const std::string &field : line.fields) {
        if (!isNumeric(field))
            return false;
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const std::optional<double> error = strtodValue(line.fields[k]);
        if (!error || !fitsSingle(*error))
            return false;
    }
    return true;
}

/// The save prompt's file for `rows` (those a single holds), sequence numbers 1, 2, ...
std::string written(const std::vector<ReplayRow> &rows)
{
    static SampleTable table;
    int count = 0;
    for (const ReplayRow &row : rows) {
        if (count == SampleTable::Rows)
            break;
        ++count;
        table.set(count, SampleTable::XError, float(row.x));
        table.set(count, SampleTable::YError, float(row.y));
        table.set(count, SampleTable::Sequence, float(count));
    }
    return trackingDataText(table, count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto parsed = parseReplayRows(text);
    const std::vector<Line> lines = linesWithFields(text);

    std::size_t firstBad = 0;
    while (firstBad < lines.size() && isRow(lines[firstBad]))
        ++firstBad;
    if (const auto *error = std::get_if<ReplayParseError>(&parsed)) {
        FUZZ_CHECK(firstBad < lines.size(), text);
        FUZZ_CHECK(error->message.rfind("line " + std::to_string(lines[firstBad].number) + " ", 0) == 0,
                   error->message);
        return 0;
    }
    FUZZ_CHECK(firstBad == lines.size(), text);
    const auto &rows = std::get<std::vector<ReplayRow>>(parsed);
    FUZZ_CHECK(rows.size() == lines.size(), text);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::optional<double> x = strtodValue(lines[k].fields[0]);
        const std::optional<double> y = strtodValue(lines[k].fields[1]);
        FUZZ_CHECK(x && sameReading(rows[k].x, *x), lines[k].fields[0]);
        FUZZ_CHECK(y && sameReading(rows[k].y, *y), lines[k].fields[1]);
    }

    const std::string file = written(rows);
    const auto reread = parseReplayRows(file);
    FUZZ_CHECK(std::holds_alternative<std::vector<ReplayRow>>(reread), file);
    FUZZ_CHECK(written(std::get<std::vector<ReplayRow>>(reread)) == file, file);
    return 0;
}
