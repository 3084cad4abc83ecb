#pragma once

#include "chart.h"

#include <string>
#include <vector>

namespace velmora {

/// A chart as inline SVG, its inks as classes of the page's style sheet, so the page's night
/// vision recolours it.
std::string svgOf(const Chart &chart);

/// The error of one axis over a night against the log's clock (errorChart), as inline SVG.
std::string errorPictureSvg(const NightFigures &night, const FigureNames &names, PictureAxis axis);

/// The nightly rms and standard deviation of both axes over a season (seasonChart), as SVG.
std::string seasonPictureSvg(const std::vector<NightFigures> &nights, const FigureNames &names);

/// Escapes text for HTML and SVG.
std::string htmlEscaped(const std::string &text);

} // namespace velmora
