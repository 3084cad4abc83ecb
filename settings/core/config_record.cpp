/*
 * Turns a settings record into its one line of text and back. The reader is more lenient than the
 * writer: it takes several kinds of separator, and of many groups just the last whole one.
 */
#include "config_record.h"

#include "numbers.h"

#include <vector>

namespace velmora {

std::string formatConfigRecord(const ConfigRecord &record)
{
    std::string line;
    for (const std::string &box : record.boxes)
        line += box + " ";
    // Printed numbers bring their own blanks on either side.
    line += printedDouble(record.scale_pix);
    line += printedDouble(record.enable_abort);
    for (double value : record.graph)
        line += printedDouble(value);
    return line + "\r\n";
}

bool isPlainText(std::string_view content)
{
    for (const char c : content) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters. As unsigned, the bytes of accented UTF-8 letters pass.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f)
            return false;
    }
    return true;
}

ConfigRead parseConfigRecord(std::string_view content)
{
    std::vector<std::string_view> fields;
    const auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
    size_t pos = 0;
    while (pos < content.size()) {
        while (pos < content.size() && isSeparator(content[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < content.size() && !isSeparator(content[pos]))
            ++pos;
        // Separators at the end of the content leave an empty stretch, which is not a field.
        if (pos > start)
            fields.push_back(content.substr(start, pos - start));
    }

    ConfigRead read;
    const size_t groups = fields.size() / 19;
    if (groups == 0) {
        // No group: the boxes and switches read as 0, the graph settings stay.
        read.boxes.fill("0");
        return read;
    }
    // Groups are counted from the start, so an incomplete one at the end is ignored: 45 fields
    // make 2 groups, base is 19, and fields 19 to 37 are used while the last 7 are not.
    const size_t base = (groups - 1) * 19;
    for (size_t k = 0; k < 19; ++k)
        read.fields[k] = std::string(fields[base + k]);
    for (size_t k = 0; k < 11; ++k)
        read.boxes[k] = plainNumberText(leadingNumber(fields[base + k]));
    read.scale_pix = leadingNumber(fields[base + 11]);
    read.enable_abort = leadingNumber(fields[base + 12]);
    for (size_t k = 0; k < 6; ++k) {
        // A field without a leading number leaves its graph setting alone.
        const std::string_view field = fields[base + 13 + k];
        if (hasLeadingNumber(field))
            read.graph[k] = leadingNumber(field);
    }
    read.hasGroup = true;
    return read;
}

} // namespace velmora
