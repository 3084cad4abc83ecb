#pragma once

#include "section_text.h"

#include <string>
#include <vector>

namespace velmora {

/// Which error a picture shows.
enum class PictureAxis { A, B };

/// The error of one axis against the log's clock, as inline SVG: gaps where guiding stopped,
/// the events on a strip under the time axis, axis titles with the unit, a legend above.
/// Every text lies outside the plotting area, so the curve never covers one. Colours come
/// from the page's style sheet (classes), so the page's night vision recolours it.
std::string errorPictureSvg(const NightFigures &night, const FigureNames &names, PictureAxis axis);

/// The nightly rms and standard deviation of both axes over a season, one point per night.
std::string seasonPictureSvg(const std::vector<NightFigures> &nights, const FigureNames &names);

/// Escapes text for HTML and SVG.
std::string htmlEscaped(const std::string &text);

/// A half height for a picture whose errors reach `largest`: 1, 2 or 5 times a power of ten.
double niceHalfHeight(double largest);

} // namespace velmora
