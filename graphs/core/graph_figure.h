#pragma once

#include "axis_names.h"
#include "drawing_surface.h"
#include "sample_table.h"
#include "tracking_state.h"

#include <string>

/// What an error graph shows, drawn onto any surface: the set-up's scale, grid and labels,
/// the curve replayed from the sample table, minute ticks and captions.
namespace velmora {

inline constexpr Rgb GridColour{200, 200, 200};
inline constexpr Rgb MinuteTickColour{255, 0, 128};

/// The scale a graph's set-up gives its window. Settings without a proper extent (right edge
/// not beyond the left, height not above 0, negative start, not a number, absurdly large)
/// get the nearest valid one, so nothing divides by zero and the label count stays bounded.
UserScale setUpScale(const GraphScale &settings);

/// Step between sample-number labels for a graph width: 50, 100, 200 or 500.
int labelStep(double graphWidth);

/// The set-up's figure on the surface's current scale: "0" at the left edge, the zero line,
/// grid lines and their labels at quarters of the height, sample-number labels.
void drawGraphFrame(DrawingSurface &surface, double graphWidth);

/// A minute tick: a vertical line of a sixteenth of the scale top either side of the zero line.
void drawMinuteTick(DrawingSurface &surface, float abscissa);

/// The first row a redraw draws for a starting point (never below row 1).
int firstRedrawRow(double start);

/// The stored curve from row `start` to the latest sample, row `sampleCount`: one segment per
/// row in the colour of its sequence, and a minute tick where the row is marked.
void drawStoredRows(DrawingSurface &surface, const SampleTable &table, Graph graph, double start, int sampleCount);

/// The caption without the rms part: "X Error in Pixels", "Y Error in Arcseconds"; with RA
/// and Dec axes "RA Error in Pixels", "Dec Error in Arcseconds"...
std::string baseCaption(Graph graph, bool arcseconds, const AxisNames &names = axisNames(GuideAxes::Camera));

/// The caption with the rms error: base, three blanks, "(rms error = .25)".
std::string rmsCaption(const std::string &base, double rms);

} // namespace velmora
