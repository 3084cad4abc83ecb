#pragma once

#include <string>
#include <string_view>

/// The few JSON pieces the live page's data are written with.
namespace velmora {

/// `text` as a quoted JSON string; bytes that are not valid UTF-8 become U+FFFD.
void appendJsonString(std::string &out, std::string_view text);

/// A number in its shortest exact form; `null` for NaN and the infinities, which JSON lacks.
void appendJsonNumber(std::string &out, double value);
void appendJsonNumber(std::string &out, float value);

} // namespace velmora
