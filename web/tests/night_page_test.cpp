/*
 * Checks that the live page's script and style sheet agree with the program's own night colours.
 * Both tests read the page's files as text from VELMORA_WEB_PAGE_DIR and pick out colours with
 * regular expressions, so they depend on how those files are written as well as on their values.
 */
#include "graph_figure.h"
#include "night_graph.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace velmora;

namespace {

// A file that cannot be opened gives an empty string, so callers must assert on the content before
// looping over matches.
std::string pageFile(const std::string &name)
{
    std::ifstream in(std::string(VELMORA_WEB_PAGE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits 0xRRGGBB into its channels: 0x102030 gives {16, 32, 48}.
Rgb fromPacked(unsigned long packed)
{
    return {int((packed >> 16) & 255), int((packed >> 8) & 255), int(packed & 255)};
}

} // namespace

TEST(NightPage, TheScriptsNightRedsAreTheProgramsOwn)
{
    const std::string script = pageFile("live.js");
    ASSERT_FALSE(script.empty());
    // Matches rows such as [0x102030, 120, true]: day colour, night red level, flag. The single
    // spaces are part of the pattern.
    const std::regex row(R"(\[0x([0-9a-fA-F]{6}), (\d+), (true|false)\])");
    std::set<unsigned long> days;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), row); it != std::sregex_iterator(); ++it) {
        const unsigned long day = std::stoul((*it)[1].str(), nullptr, 16);
        const LineStyle page{nightRed(std::stoi((*it)[2].str())), (*it)[3].str() == "true"};
        EXPECT_EQ(page, nightLineStyle(fromPacked(day))) << (*it)[0].str();
        days.insert(day);
    }
    // The loop only proves that the rows found are right; this proves that the colours the program
    // draws with have a row at all.
    for (const Rgb colour : {sequenceColour(1), sequenceColour(2), sequenceColour(3), GridColour, MinuteTickColour})
        EXPECT_TRUE(days.count((unsigned long)(colour.r << 16 | colour.g << 8 | colour.b))) << colour.r << ' ' << colour.g << ' ' << colour.b;
    EXPECT_NE(script.find("NightBrightest = " + std::to_string(NightBrightest) + ";"), std::string::npos);
}

TEST(NightPage, EveryNightColourOfTheStyleSheetIsADimPureRed)
{
    const std::string sheet = pageFile("live.css");
    const std::size_t night = sheet.find("html.night");
    ASSERT_NE(night, std::string::npos);
    // Everything from the first html.night to the end counts as night, so day rules must stand
    // before it.
    const std::string nightPart = sheet.substr(night);
    // Colours are written as rgb() there; a hex or named colour would slip past this check.
    EXPECT_FALSE(std::regex_search(nightPart, std::regex(R"(#[0-9a-fA-F]{3,6}\b|\b(white|black|gray|grey|blue|green)\b)")));
    const std::regex colour(R"(rgb\((\d+), (\d+), (\d+)\))");
    int count = 0;
    for (auto it = std::sregex_iterator(nightPart.begin(), nightPart.end(), colour); it != std::sregex_iterator(); ++it) {
        ++count;
        EXPECT_TRUE(isNightColour({std::stoi((*it)[1].str()), std::stoi((*it)[2].str()), std::stoi((*it)[3].str())}))
            << (*it)[0].str();
    }
    // Without a minimum, the loop would pass even if the pattern matched nothing.
    EXPECT_GT(count, 10);
    // Every colour the day's sheet names through a variable has a night value.
    const std::regex variable(R"((--[a-z]+):)");
    const std::string day = sheet.substr(0, sheet.find("/* Night vision"));
    for (auto it = std::sregex_iterator(day.begin(), day.end(), variable); it != std::sregex_iterator(); ++it)
        EXPECT_NE(nightPart.find((*it)[1].str() + ": rgb("), std::string::npos) << (*it)[1].str();
}
