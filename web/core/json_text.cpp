/*
 * Appends JSON strings and numbers to a buffer the caller owns; separators between values are the
 * caller's task. Strings are walked from front to back: ASCII is escaped where needed, and
 * anything else is copied only once utf8Length has accepted the whole sequence. Both number
 * overloads share one template.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

/// Length of the valid UTF-8 sequence at `text[at]`, or 0 when it is not one.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t min = 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: length 3 gives 0x0F, so E2 82 AC builds 0x2, 0x82,
    // then 0x20AC.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80, which falls below 0x800, and surrogates, which
    // UTF-8 may not encode.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

template <typename T>
void appendNumber(std::string &out, T value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest form of a double takes at most 24 characters, so it fits.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

void appendJsonString(std::string &out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t k = 0; k < text.size();) {
        const auto c = std::uint8_t(text[k]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Control characters, and '<' so the text can never close a script element.
                if (c < 0x20 || c == '<' || c == 0x7F) {
                    out += "\\u00";
                    out += Hex[c >> 4];
                    out += Hex[c & 0xF];
                } else {
                    out += char(c);
                }
            }
            ++k;
            continue;
        }
        if (const std::size_t length = utf8Length(text, k)) {
            out.append(text.substr(k, length));
            k += length;
        } else {
            // Skips one byte only, so a sequence cut off after E2 82 gives two replacements and
            // the character after it is kept.
            out += "\\ufffd";
            ++k;
        }
    }
    out += '"';
}

void appendJsonNumber(std::string &out, double value) { appendNumber(out, value); }
void appendJsonNumber(std::string &out, float value) { appendNumber(out, value); }

} // namespace velmora
