#include "graph_figure.h"
#include "night_graph.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace velmora;

namespace {

std::tuple<int, bool> look(const LineStyle &style) { return {style.colour.r, style.dashed}; }

} // namespace

TEST(NightGraph, TheThreeSequencesStayDistinctAndRed)
{
    std::set<std::tuple<int, bool>> looks;
    for (int sequence = 1; sequence <= 3; ++sequence) {
        const LineStyle style = nightLineStyle(sequenceColour(sequence));
        EXPECT_TRUE(isNightColour(style.colour)) << sequence;
        EXPECT_GT(style.colour.r, 0) << sequence; // never the background
        looks.insert(look(style));
    }
    EXPECT_EQ(looks.size(), 3u);
    // Neighbouring sequences, where one curve runs into the next, differ as well.
    for (int sequence = 1; sequence <= 6; ++sequence)
        EXPECT_NE(look(nightLineStyle(sequenceColour(sequence))), look(nightLineStyle(sequenceColour(sequence + 1))));
}

TEST(NightGraph, GridTickAndLabelsEachHaveAnIntensityOfTheirOwn)
{
    // A solid curve, the grid, the tick and the labels must not share a red; a dashed curve
    // is told apart by its pattern.
    std::set<int> solid{NightGraphText.r, NightGraphBackground.r};
    for (const Rgb colour : {GridColour, MinuteTickColour, sequenceColour(1), sequenceColour(2)}) {
        const LineStyle style = nightLineStyle(colour);
        EXPECT_FALSE(style.dashed);
        EXPECT_TRUE(isNightColour(style.colour));
        EXPECT_TRUE(solid.insert(style.colour.r).second) << style.colour.r;
    }
    EXPECT_TRUE(isNightColour(NightGraphText));
    EXPECT_EQ(NightGraphBackground, (Rgb{0, 0, 0}));
    // Well below full brightness.
    EXPECT_LE(*solid.rbegin(), 200);
}

TEST(NightGraph, AnyOtherColourBecomesARedOfItsLightness)
{
    const struct {
        Rgb day;
        int red;
    } cases[] = {
        {{255, 255, 255}, NightBrightest}, {{0, 0, 0}, 32}, {{128, 128, 128}, 88}, {{255, 255, 0}, 87},
        {{-5, 300, 1000}, NightBrightest}, // out of range stays within the night's reds
    };
    for (const auto &c : cases) {
        const LineStyle style = nightLineStyle(c.day);
        EXPECT_EQ(style, (LineStyle{nightRed(c.red), false})) << c.day.r << ' ' << c.day.g << ' ' << c.day.b;
        EXPECT_TRUE(isNightColour(style.colour));
    }
}
