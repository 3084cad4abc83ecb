#pragma once

#include "guide_log_sections.h"

#include <string>
#include <vector>

namespace velmora {

/// The names the figures go under: the chosen axes and the unit.
struct FigureNames {
    std::string a = "X", b = "Y";         ///< "RA", "Dec" with --axes radec
    std::string keyA = "x", keyB = "y";   ///< in JSON: "ra", "dec"
    std::string unit = "pixels";          ///< or "arcseconds"
    AlertLevels levels;

    static FigureNames of(GuideLogAxes axes, bool arcseconds);
};

/// A figure as the report writes it: four places (rms, std), three (peaks, steps; a value a
/// float holds as the monitor shows it), a share as "12.5%".
std::string fourPlaces(double v);
std::string threePlaces(double v);
std::string percentText(double share);

/// Hours, minutes and seconds: "1:02:03".
std::string clockDuration(double seconds);

/// The figures of every night and guiding section, with their events, as text.
std::string nightsText(const std::vector<NightFigures> &nights, const FigureNames &names);

/// The same as a JSON array of nights, each with its sections.
std::string nightsJson(const std::vector<NightFigures> &nights, const FigureNames &names);

/// The figures of one axis over a stretch as a JSON object.
std::string axisJson(const AxisFigures &axis);

/// A season: one row per night, sorted by date, as text and as JSON.
std::string seasonText(const std::vector<NightFigures> &nights, const FigureNames &names);
std::string seasonJson(const std::vector<NightFigures> &nights, const FigureNames &names);

/// The section of a night with the largest rms of the two axes together; null when none.
const SectionFigures *worstSection(const NightFigures &night);

} // namespace velmora
