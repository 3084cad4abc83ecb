#pragma once

#include "night_palette.h"

/// The error graphs at night: each colour of the figure mapped to a red of its own.
namespace velmora {

/// How a graph line looks: its colour, and whether it is dashed.
struct LineStyle {
    Rgb colour;
    bool dashed = false;
    bool operator==(const LineStyle &) const = default;
};

/// A graph's background and label colour at night.
inline constexpr Rgb NightGraphBackground{0, 0, 0};
inline constexpr Rgb NightGraphText{128, 0, 0};

/// What a colour of the graph figure becomes at night. The three sequence colours, the grid
/// and the minute tick each get a red of their own (the third sequence as bright as the first,
/// but dashed); any other colour a red as bright as its own lightness, solid.
LineStyle nightLineStyle(Rgb figureColour);

} // namespace velmora
