#pragma once

#include "tracking_view.h"

/// Night vision: every colour is black or a pure red (green and blue 0), and none is brighter
/// than `NightBrightest`, so a glance at the screen keeps the eyes adapted to the dark.
namespace velmora {

/// The brightest red drawn at night, about two thirds of full.
inline constexpr int NightBrightest = 176;

/// A pure red of `level` (0 to NightBrightest).
constexpr Rgb nightRed(int level) { return {level, 0, 0}; }

/// True for black and for the pure reds no brighter than NightBrightest.
constexpr bool isNightColour(Rgb colour)
{
    return colour.g == 0 && colour.b == 0 && colour.r >= 0 && colour.r <= NightBrightest;
}

/// The window colours at night, by what they colour.
struct NightWindowColours {
    Rgb window{20, 0, 0};            ///< window and dialog backgrounds
    Rgb base{0, 0, 0};               ///< text boxes, lists
    Rgb alternateBase{12, 0, 0};
    Rgb button{40, 0, 0};
    Rgb text{150, 0, 0};             ///< labels, box texts, button captions
    Rgb emphasis{NightBrightest, 0, 0}; ///< texts that stand out by day (warnings, status)
    Rgb disabledText{80, 0, 0};
    Rgb placeholderText{90, 0, 0};
    Rgb highlight{90, 0, 0};         ///< a selection
    Rgb highlightedText{NightBrightest, 0, 0};
    Rgb light{64, 0, 0}, midlight{50, 0, 0}, mid{30, 0, 0}, dark{14, 0, 0}, shadow{0, 0, 0};
    Rgb border{90, 0, 0};            ///< frames of buttons and boxes
    Rgb warning{NightBrightest, 0, 0}; ///< the background of a line that warns (the alarm)
    Rgb warningText{0, 0, 0};
};

} // namespace velmora
