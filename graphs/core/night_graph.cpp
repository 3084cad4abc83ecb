#include "night_graph.h"

#include "graph_figure.h"

#include <algorithm>

namespace velmora {

LineStyle nightLineStyle(Rgb figureColour)
{
    // Far enough apart to tell on a dim screen: grid 48, second sequence 104, labels 128,
    // minute tick 144, first and third sequence 176, the third dashed.
    if (figureColour == sequenceColour(1))
        return {nightRed(NightBrightest)};
    if (figureColour == sequenceColour(2))
        return {nightRed(104)};
    if (figureColour == sequenceColour(3))
        return {nightRed(NightBrightest), true};
    if (figureColour == GridColour)
        return {nightRed(48)};
    if (figureColour == MinuteTickColour)
        return {nightRed(144)};
    const auto [low, high] = std::minmax({figureColour.r, figureColour.g, figureColour.b});
    return {nightRed(std::clamp((low + high) / 2 * NightBrightest / 255, 32, NightBrightest))};
}

} // namespace velmora
