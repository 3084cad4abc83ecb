#pragma once

#include "section_text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// What a page says about where its figures came from.
struct PageSource {
    std::vector<std::string> lines; ///< the file and its summary, notes
    bool night = false;             ///< opens in night vision (the page's switch changes it)
    std::string backLink;           ///< a night page within a season: the season page's file name
};

/// One self-contained page (no script, no outside file) for the nights of a report: the
/// figures of each night and guiding section, the pictures against time and the events.
/// Reads on a phone 390 pixels wide as on a desktop; a switch in the page (a checkbox, no
/// script) turns night vision on and off.
std::string nightsPageHtml(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source);
/// The same page a night at a time to `write`, so that a long log's page (tens of megabytes
/// with every section's events) is never whole in memory.
void writeNightsPage(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source,
                     const std::function<void(std::string_view)> &write);

/// The season: one row per night, the picture of the nightly figures, and links to each
/// night's own page (`nightPage(date)`) when `linked`.
std::string seasonPageHtml(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source,
                           bool linked);

/// The file name of a night's own page in a season: "night-2026-12-14.html".
std::string nightPageName(const std::string &date);

} // namespace velmora
