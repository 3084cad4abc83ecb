/*
 * Pins down how numbers are read from text, rounded and turned back into text, mostly by tables of
 * inputs with exact results. leadingNumber takes the number a text starts with, while isNumeric
 * judges the whole text. Two tie rules stand side by side: patternFormat takes 0.0625 to .063,
 * away from zero, but roundToThousandths takes it to 0.062, the even neighbour. Where a table
 * would cover too little, the tests work out a reference result with printf or double arithmetic.
 * In the last test the order of calls matters, because one ShownNumbers serves them all.
 */
#include "numbers.h"
#include "shown_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <limits>
#include <string>

using namespace velmora;

// Leading blanks and tabs are skipped, and reading stops at the first character that cannot
// continue the number, so "1,5" gives 1. An exponent counts once it has a digit: "1e+" is 1. Text
// without a number gives 0, which a caller cannot tell from a written 0.
TEST(Numbers, LeadingNumber)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},         {"abc", 0},     {"  7 ", 7},     {".5", 0.5},       {"0.50", 0.5},
        {"+0.5", 0.5},   {"-.25x", -0.25}, {"2.", 2},     {".", 0},          {"-", 0},
        {"1.2.3", 1.2},  {"1e3", 1000},  {"1.5E-2", 0.015}, {"1e", 1},        {"1e+", 1},
        {"\t-0.8", -0.8}, {"12abc", 12}, {"1,5", 1},      {" .125 -.5  2 ", 0.125},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_GT(leadingNumber("1e999"), 1e300);
    EXPECT_EQ(leadingNumber("1e-999"), 0);
}

TEST(Numbers, OutOfRangeTellsTinyFromHuge)
{
    // With 400 zeros the digits alone leave the range of a double: "0." + zeros + "1" is 1e-401
    // and must give 0, "1" + zeros is 1e400 and must give the largest double, not infinity. Digits
    // and exponent have to be weighed together, since 1e-401 times 1e400 is 0.1 again.
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"0." + zeros + "1", 0},          // tiny, no exponent
        {"-0." + zeros + "1", 0},
        {"." + zeros + "1x", 0},
        {"0." + zeros + "1e5", 0},        // still tiny after a small exponent
        {"0." + zeros + "1e-5", 0},
        {"1" + zeros, std::numeric_limits<double>::max()},          // huge, no exponent
        {"-1" + zeros + ".5", -std::numeric_limits<double>::max()},
        {"0.00001e999", std::numeric_limits<double>::max()},        // huge despite the leading zeros
        {"1000e-999", 0},                                           // tiny despite the whole digits
        {"1e-99999999999999999999", 0},                             // an exponent beyond any integer
        {"1e99999999999999999999", std::numeric_limits<double>::max()},
        {"0." + zeros + "1e400", 1e-1},                             // back in range
    };
    // The message shows the last 8 characters, so a case needs at least 8: with fewer, size() - 8
    // wraps round and substr throws.
    for (const auto &c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << c.text.substr(0, 12) << "..." << c.text.substr(c.text.size() - 8);
    EXPECT_EQ(plainNumberText(leadingNumber("0." + zeros + "1")), "0");
    // The table compares with ==, which holds for 0 and -0 alike; the text shows that no minus
    // sign survives.
    EXPECT_EQ(printedSingle(float(leadingNumber("-0." + zeros + "1"))), " 0 ");
}

TEST(Numbers, NumericTest)
{
    for (const char *yes : {"7", " 7 ", "1.50", " 1.50 ", ".5", "2.", "-.25", "+3", "1e5", "-20"})
        EXPECT_TRUE(isNumeric(yes)) << yes;
    // "1.2.3", "12abc" and "1e" begin with a number that leadingNumber accepts, but here the
    // leftover characters make them fail.
    for (const char *no : {"", "   ", ".", "-", "abc", "1.2.3", "12abc", "1 2", "1e", "+-1", "0x10"})
        EXPECT_FALSE(isNumeric(no)) << no;
}

// 15 significant digits are kept, so 1/3 ends after fifteen 3s and 0.01 shows no binary tail.
// Negative zero loses its sign.
TEST(Numbers, PlainNumberText)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.5, "0.5"}, {-0.8, "-0.8"}, {10, "10"}, {0, "0"}, {-0.0, "0"}, {300, "300"},
                 {150.5, "150.5"}, {1.0 / 3, "0.333333333333333"}, {15000, "15000"}, {0.01, "0.01"}};
    for (const auto &c : cases)
        EXPECT_EQ(plainNumberText(c.value), c.text) << c.value;
}

TEST(Numbers, PatternFormats)
{
    // The # signs after the point limit the decimals; those before it do not limit the whole
    // digits, so 12.3456 under "#.###" keeps its 12. Trailing zeros go but the point stays, and a
    // zero before the point is left out: 2 gives "2." and 0 gives ".". A negative value that
    // rounds to nothing drops its minus too.
    const struct {
        double value;
        const char *pattern;
        const char *text;
    } cases[] = {
        {0.5, "#.###", ".5"},      {2, "#.###", "2."},          {0, "#.###", "."},
        {-0.25, "#.###", "-.25"},  {0.0625, "#.###", ".063"},   {-0.0625, "#.###", "-.063"},
        {1.9996, "#.###", "2."},   {0.0004, "#.###", "."},      {-0.0004, "#.###", "."},
        {12.3456, "#.###", "12.346"}, {0.35355339, "#.####", ".3536"}, {1, "#.####", "1."},
        {0.25, "#.####", ".25"},   {-10.04, "##.#", "-10."},    {21.25, "##.#", "21.3"},
        {float(0.6f), "#.###", ".6"}, {99.96, "##.#", "100."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(patternFormat(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(Numbers, SinglePrecisionPatternFormatsRoundTiesAsTheyRead)
{
    // As doubles these floats lie just below or above the tie; read as floats they are ties.
    EXPECT_EQ(patternFormat(0.1235f, "#.###"), ".124");
    EXPECT_EQ(patternFormat(-0.6665f, "#.###"), "-.667");
    EXPECT_EQ(patternFormat(0.2345f, "#.###"), ".235");
    EXPECT_EQ(patternFormat(0.0005f, "#.###"), ".001");
    EXPECT_EQ(patternFormat(0.6f, "#.###"), ".6");
    // The cast picks the double overload, so widening a float before formatting can change the
    // last digit shown.
    EXPECT_EQ(patternFormat(double(0.1235f), "#.###"), ".123"); // the double's own digits
}

// The text opens with a minus sign or a space in its place and closes with a space. The zero
// before a point is dropped, while a lone 0 stays.
TEST(Numbers, PrintedNumbers)
{
    EXPECT_EQ(printedSingle(0.5f), " .5 ");
    EXPECT_EQ(printedSingle(-0.25f), "-.25 ");
    EXPECT_EQ(printedSingle(300), " 300 ");
    EXPECT_EQ(printedSingle(0), " 0 ");
    EXPECT_EQ(printedSingle(0.125f), " .125 ");
    EXPECT_EQ(printedSingle(2), " 2 ");
    EXPECT_EQ(printedSingle(0.062f), " .062 "); // 7 digits hide the binary tail
    EXPECT_EQ(printedSingle(1.5f), " 1.5 ");
    EXPECT_EQ(printedDouble(-0.8), "-.8 ");
    EXPECT_EQ(printedDouble(0.1), " .1 ");
    EXPECT_EQ(printedDouble(1.0 / 3), " .333333333333333 ");
}

TEST(Numbers, PrintedDigitsAreThoseOfPrintf)
{
    // The printed forms take printf's "%.7G" and "%.15G" digits, exponents included.
    const auto reference = [](double value, int digits) {
        char digitsText[64];
        // The sign is taken off here and put back below, so that the "0." test sees the digits
        // first.
        std::snprintf(digitsText, sizeof digitsText, "%.*G", digits, std::fabs(value));
        std::string text = digitsText;
        // 0.0001 becomes ".0001", whereas "0" and exponent forms such as "1E-05" pass unchanged.
        if (text.size() > 1 && text[0] == '0' && text[1] == '.')
            text.erase(0, 1);
        return (value < 0 ? "-" : " ") + text + " ";
    };
    const double values[] = {0.5,     -0.25,   1.0 / 3,  2.0 / 3, 0.062,   1e-7,   -1.5e-5, 123456.7, 1234567.8,
                             9999999.5, 1.5e20, -3e-300, 5e-324,  1e300,   0.0001, 0.00001, 299792458, -0.1234565,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        // Narrowing adds cases of its own: 1e300 becomes infinity, and -3e-300 becomes -0, which
        // the reference prints as " 0 " because -0 < 0 is false.
        EXPECT_EQ(printedSingle(float(value)), reference(float(value), 7)) << value;
        EXPECT_EQ(printedDouble(value), reference(value, 15)) << value;
    }
}

// 0.0625 times 1000 is 62.5 and goes to 62; 187.5 goes to 188. Both floats are exact in binary, so
// these are true ties.
TEST(Numbers, RoundingToThousandthsGoesToEvenOnHalves)
{
    EXPECT_EQ(roundToThousandths(0.0625f), 0.062f);
    EXPECT_EQ(roundToThousandths(0.1875f), 0.188f);
    EXPECT_EQ(roundToThousandths(-0.0625f), -0.062f);
    EXPECT_EQ(roundToThousandths(0.6f), 0.6f);
    EXPECT_EQ(roundToThousandths(1.23449f), 1.234f);
    EXPECT_EQ(roundToThousandths(0.0015f), 0.002f); // the float lies just above the half
}

TEST(Numbers, RoundingToThousandthsIsRoundHalfEvenOfTheThousandfold)
{
    // The signs of zero too: -0 stays -0, a small negative error rounds to +0.
    const struct {
        float value, rounded;
    } cases[] = {{0.0f, 0.0f},         {-0.0f, -0.0f},         {-0.0004f, 0.0f},    {0.0004f, 0.0f},
                 {-0.0006f, -0.001f},  {0.0625f, 0.062f},      {-0.1875f, -0.188f}, {3.4e38f, 3.4e38f},
                 {-1e30f, -1e30f}};
    for (const auto &c : cases) {
        const float got = roundToThousandths(c.value);
        EXPECT_EQ(got, c.rounded) << c.value;
        // The comparison above cannot tell 0 from -0, hence the separate look at the sign bit.
        EXPECT_EQ(std::signbit(got), std::signbit(c.rounded)) << c.value;
    }
    EXPECT_EQ(roundToThousandths(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());

    // Any float at all, bit for bit the thousandfold rounded by roundHalfEven and scaled back.
    unsigned state = 29;
    for (int k = 0; k < 2000000; ++k) {
        // Unsigned arithmetic wraps without error, and the fixed start value gives the same bit
        // patterns on each run, so a failure can be repeated.
        state = state * 1664525u + 1013904223u;
        float value;
        // Copying the bits reaches subnormals, infinities and both signs, which random decimal
        // values would rarely hit. It needs unsigned and float to be the same size.
        std::memcpy(&value, &state, sizeof value);
        if (std::isnan(value))
            continue;
        // The product is formed in double, where even the largest float times 1000 does not
        // overflow.
        const float expected = float(roundHalfEven(double(value) * 1000.0) / 1000.0);
        const float got = roundToThousandths(value);
        // Comparing bytes makes the sign of zero count, and ASSERT stops at the first mismatch
        // instead of reporting up to two million.
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << value;
    }
}

TEST(Numbers, RoundHalfEven)
{
    EXPECT_EQ(roundHalfEven(150.5), 150);
    EXPECT_EQ(roundHalfEven(151.5), 152);
    EXPECT_EQ(roundHalfEven(150.4), 150);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
    EXPECT_EQ(roundHalfEven(-1.5), -2);
}

TEST(Numbers, ShownNumbersGiveWhatFormattingGives)
{
    // One box after another, as ticks would: repeated numbers, a float and a double of the
    // same value (their texts differ), -0 after 0, another pattern, another box between.
    const struct {
        Box box;
        double value;
        // Selects the float or the double overload, both for the expected text and for the call
        // under test.
        bool single;
        const char *pattern;
    } calls[] = {
        {Box::XPeakPlus, 0.1235, true, "#.###"},  {Box::XPeakPlus, 0.1235, true, "#.###"},
        {Box::XPeakPlus, 0.1235, false, "#.###"}, {Box::XPeakPlus, 0.1236, true, "#.###"},
        {Box::XRms, 0.12345, false, "#.####"},    {Box::XPeakPlus, 0.1236, true, "#.###"},
        {Box::XPeakPlus, 0.0, true, "#.###"},     {Box::XPeakPlus, -0.0, true, "#.###"},
        {Box::XPeakPlus, -0.0, true, "#.####"},   {Box::XRms, 0.12345, false, "#.###"},
        {Box::Temperature, -12.25, false, "##.#"}, {Box::Temperature, -12.25, false, "##.#"},
        {Box::XRms, std::numeric_limits<double>::quiet_NaN(), false, "#.####"},
    };
    // Must stay outside the loop: a text wrongly kept from an earlier call can show up only if the
    // same object answers the later ones.
    ShownNumbers shown;
    for (const auto &c : calls) {
        const std::string expected =
            c.single ? patternFormat(float(c.value), c.pattern) : patternFormat(c.value, c.pattern);
        const std::string &text =
            c.single ? shown.text(c.box, float(c.value), c.pattern) : shown.text(c.box, c.value, c.pattern);
        EXPECT_EQ(text, expected) << c.value << (c.single ? "f " : " ") << c.pattern;
    }
}
