#pragma once

#include "section_text.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

/// What a part of a report picture is drawn in. The page's style sheet colours each (so its
/// night vision recolours the inline pictures); a PNG takes the day colours (dayColour).
enum class Ink {
    Background, Text, Title, Grid, Zero, Axis, Frame, Gap, Alert,
    CurveA, CurveB, StdA, StdB, DotA, DotB,
    StarLost, Dither, Pause, Settling, Calibration
};

/// The day colour of an ink, 0xRRGGBB; the page's style sheet takes its day colours from here.
std::uint32_t dayColour(Ink ink);

/// The day colours as the page's style sheet names them ("--a: #1f5fbf; ...").
std::string dayColourVariables();

/// Which error a picture shows.
enum class PictureAxis { A, B };

struct ChartPoint {
    double x = 0, y = 0;
};

struct ChartLine {
    ChartPoint from, to;
    Ink ink;
};

/// Filled with its ink; a Frame only outlined.
struct ChartRect {
    double x = 0, y = 0, width = 0, height = 0;
    Ink ink = Ink::Frame;
};

/// A curve in runs: it breaks between runs, where guiding stopped.
struct ChartPath {
    std::vector<std::vector<ChartPoint>> runs;
    Ink ink;
};

struct ChartText {
    enum class Anchor { Start, Middle, End };
    ChartPoint at;             ///< the baseline's anchor point; for an upright text its centre line
    std::string words;
    Anchor anchor = Anchor::Start;
    Ink ink = Ink::Text;       ///< Text or Title (bold)
    bool upright = false;      ///< turned a quarter left, read from below (a y axis title)
};

/// An event's mark, about 10 units across around its point.
struct ChartMarker {
    enum class Shape { Triangle, Diamond, Square, Circle, DownTriangle };
    ChartPoint at;
    Shape shape;
    Ink ink;
    std::string tip;           ///< what it stands for, with its time (the page shows it on hover)
};

struct ChartDot {
    ChartPoint at;
    double radius = 2.5;
    Ink ink;
};

using ChartShape = std::variant<ChartLine, ChartRect, ChartPath, ChartDot>;

/// A report picture in its own units, drawn the same as SVG on the page and as a PNG: the
/// shapes in drawing order, then the markers, then the texts. Texts lie outside the plot (the
/// legend above it, the value labels left of it, the events, ticks and time title under it),
/// so the curve never covers one.
struct Chart {
    static constexpr double TextSize = 14; ///< the texts' height, in the picture's units
    double width = 440, height = 320;
    std::string title;
    ChartRect plot;
    std::vector<ChartShape> shapes;
    std::vector<ChartMarker> markers;
    std::vector<ChartText> texts;
};

/// The roughly estimated width of a text at TextSize, for placing texts beside each other.
double textWidth(const std::string &words);

/// The error of one axis against time: the shaded stretches where no section guided and
/// breaks in the curve where guiding stopped (a long stop squeezed to a break in the time
/// axis), the alert level, the events in lanes under the time axis, axis titles with the
/// unit, a legend above. `when` ends the title ("night
/// of 2026-12-14"); `timeTitle` names the time axis, whose ticks read as times of day.
Chart errorChart(const NightFigures &night, const FigureNames &names, PictureAxis axis, const std::string &when,
                 const std::string &timeTitle = "Time (log clock)");

/// The nightly rms and standard deviation of both axes over a season, one point per night.
Chart seasonChart(const std::vector<NightFigures> &nights, const FigureNames &names);

/// Several nights as one stretch of time, for one picture of a whole file.
NightFigures joinedNights(const std::vector<NightFigures> &nights);

/// A half height for a picture whose errors reach `largest`, snug above it: 1, 1.5, 2, 3, 4,
/// 5, 6 or 8 times a power of ten, so its quarter lines read as short numbers.
double niceHalfHeight(double largest);

/// The caption under or over a picture of one axis: "X error, pixels: rms 0.4255, std 0.4241".
std::string chartCaption(const FigureNames &names, PictureAxis axis, const AxisFigures &figures);

} // namespace velmora
