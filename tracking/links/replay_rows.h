#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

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
/// sequence number, printed numbers separated by blanks, lines ended by CR LF or LF.
/// Blank lines are skipped; any other line that is not two or three numbers is an error.
std::variant<std::vector<ReplayRow>, ReplayParseError> parseReplayRows(std::string_view text);

} // namespace velmora
