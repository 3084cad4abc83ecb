#pragma once

#include "sample_table.h"

#include <string>

namespace velmora {

/// The tracking data file's content for rows 1 to `count`: per row the X error, the Y error
/// and the sequence number as printed numbers, each line ended by CR LF.
std::string trackingDataText(const SampleTable &table, int count);

/// The save prompt's name rule: ".txt" is appended unless the name already ends in
/// exactly ".txt" (letter case counts).
std::string withTxtExtension(const std::string &name);

} // namespace velmora
