// The settings record: whatever a settings file holds, what is read from it, written again and
// read again, gives the same line (the record is a fixed point after one reading), and the
// numbers read agree with the C library's reading of the fields.
#include "config_record.h"
#include "fuzz_check.h"
#include "numbers.h"
#include "reference_number.h"

#include <cstdint>
#include <string>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

/// The record Setup → Save would write after Load Last Saved filled the dialog from `read`
/// (a graph field without a number keeps the setting, here the program's start-up value).
ConfigRecord recordOf(const ConfigRead &read)
{
    ConfigRecord record;
    record.boxes = read.boxes;
    record.scale_pix = read.scale_pix;
    record.enable_abort = read.enable_abort;
    for (std::size_t k = 0; k < record.graph.size(); ++k)
        record.graph[k] = read.graph[k].value_or(record.graph[k]);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    const ConfigRead read = parseConfigRecord(content);
    if (!read.hasGroup) {
        for (const std::string &box : read.boxes)
            FUZZ_CHECK(box == "0", content);
        return 0;
    }
    for (const std::string &box : read.boxes) {
        FUZZ_CHECK(isNumeric(box), box);
        const std::optional<double> reference = strtodValue(box);
        FUZZ_CHECK(reference && sameReading(leadingNumber(box), *reference), box);
    }

    // Line ends and blanks after the last field change nothing.
    const std::string extended = std::string(content) + "\r\n";
    const ConfigRead again = parseConfigRecord(extended);
    FUZZ_CHECK(again.boxes == read.boxes && again.graph == read.graph, content);

    const std::string line = formatConfigRecord(recordOf(read));
    FUZZ_CHECK(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n", line);
    const ConfigRead reread = parseConfigRecord(line);
    FUZZ_CHECK(reread.hasGroup, line);
    FUZZ_CHECK(reread.boxes == read.boxes, line);
    for (const std::optional<double> &field : reread.graph)
        FUZZ_CHECK(field.has_value(), line);
    FUZZ_CHECK(formatConfigRecord(recordOf(reread)) == line, line);
    return 0;
}
