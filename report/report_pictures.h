#pragma once

#include "chart.h"

#include <QImage>
#include <QRectF>

#include <string>

namespace velmora {

/// A report chart drawn as a picture in the day colours, `scale` pixels to the chart's unit,
/// under a band with `caption` when one is given. The same chart the page shows as SVG, so
/// the two read the same. Needs a QGuiApplication (any platform, offscreen included).
QImage chartImage(const Chart &chart, const std::string &caption = {}, int scale = 2);

/// Where a chart's text lies in the chart's units, as chartImage draws it (for tests).
QRectF chartTextBox(const ChartText &text);

/// The caption band's height over a chart in chartImage, in the chart's units.
constexpr double CaptionBand = 24;

/// Writes chartImage as a PNG file, whole or not at all; the error names the file and the reason.
bool writeChartPng(const Chart &chart, const std::string &caption, const std::string &path, std::string &error);

} // namespace velmora
