#pragma once

#include "night_report.h"

#include <cstdio>

namespace velmora {

/// `velmora --report`: reads the file, runs the engine over it, prints the report on `out`
/// (summary and notes on `err` when the report is JSON) and writes the pictures when asked.
/// The pictures need a QGuiApplication. Returns the exit status: 0, or 1 with a message.
int runReport(const ReportOptions &options, std::FILE *out, std::FILE *err);

} // namespace velmora
