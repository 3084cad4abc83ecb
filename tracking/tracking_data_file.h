#pragma once

// The tracking data file: one line per sample with the X error, the Y error and the guiding
// sequence number. Written by the save prompt, read back by the replay link.

#include "sample_table.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

/// One line of the tracking data file: the X error, the Y error and the sequence number as
/// printed numbers, ended by CR LF.
std::string trackingDataLine(float x, float y, float sequence);

/// True when `line` (without its line end) reads as one row of a tracking data file: two or
/// three printed numbers separated by blanks.
bool isTrackingDataLine(std::string_view line);

/// The tracking data file's content for rows 1 to `count`: per row the X error, the Y error
/// and the sequence number as printed numbers, each line ended by CR LF.
std::string trackingDataText(const SampleTable &table, int count);

/// The save prompt's name rule: ".txt" is appended unless the name already ends in
/// exactly ".txt" (letter case counts).
std::string withTxtExtension(const std::string &name);

/// One row of a tracking data file: the X and Y errors as stored, and its sequence number
/// (0 when the row has none).
struct ReplayRow {
    double x = 0, y = 0;
    int sequence = 0;
};

/// Why a text is not a tracking data file.
struct ReplayParseError {
    std::string message;
};

/// The rows of a tracking data file: per line the X error, the Y error and (usually) the
/// sequence number, printed numbers separated by blanks, lines ended by CR LF, LF or CR.
/// Blank lines are skipped; any other line that is not two or three numbers, or whose errors
/// lie beyond what a single-precision sample holds, is an error.
std::variant<std::vector<ReplayRow>, ReplayParseError> parseReplayRows(std::string_view text);

} // namespace velmora
