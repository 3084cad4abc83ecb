// Number texts: the reading of a number (settings file, typed boxes, replay rows) agrees with
// the C library's, and every text form the program writes reads back as the value it shows.
#include "fuzz_check.h"
#include "numbers.h"
#include "reference_number.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

void checkReading(std::string_view text)
{
    const double value = leadingNumber(text);
    const bool leads = hasLeadingNumber(text);
    FUZZ_CHECK(std::isfinite(value), text);
    FUZZ_CHECK(leads || value == 0, text);
    if (!isNumeric(text))
        return;
    FUZZ_CHECK(leads, text);
    const std::optional<double> reference = strtodValue(text);
    FUZZ_CHECK(reference.has_value(), text); // the grammar is a subset of the C library's
    FUZZ_CHECK(sameReading(value, *reference), text);
}

/// The settings file's and the boxes' form: 15 digits, stable after one reading.
void checkPlainText(double value)
{
    const std::string plain = plainNumberText(value);
    FUZZ_CHECK(isNumeric(plain), plain);
    const double again = leadingNumber(plain);
    FUZZ_CHECK(closeTo(again, value, 1e-14), plain);
    FUZZ_CHECK(plainNumberText(again) == plain, plain);
}

/// The printed forms of the settings file (double) and the tracking data file (single).
void checkPrinted(double value)
{
    const std::string printed = printedDouble(value);
    FUZZ_CHECK(isNumeric(printed), printed);
    FUZZ_CHECK(closeTo(leadingNumber(printed), value, 1e-14), printed);
}

void checkPrinted(float single)
{
    const std::string printedS = printedSingle(single);
    FUZZ_CHECK(isNumeric(printedS), printedS);
    const float back = float(leadingNumber(printedS));
    FUZZ_CHECK(closeTo(back, single, 1e-6), printedS);
    // Stable after one reading. Not always at once: seven digits are fewer than a single
    // holds, and where a power of ten lies just above the single nearest to it (1E+28,
    // 1E-38), reading " 1E+28 " gives that single, which prints as " 9.999999E+27 ".
    const std::string printedBack = printedSingle(back);
    const bool powerOfTen = printedS.compare(1, 2, "1E") == 0;
    FUZZ_CHECK(printedBack == printedS || powerOfTen, printedS);
    FUZZ_CHECK(printedSingle(float(leadingNumber(printedBack))) == printedBack, printedBack);
}

/// The readouts' pattern forms and the rounding helpers stay within their rounding step.
void checkRounding(double value)
{
    const std::string pattern = patternFormat(value, "#.###");
    FUZZ_CHECK(std::fabs(leadingNumber(pattern) - value) <= 0.0005 + std::fabs(value) * 1e-15, pattern);
    const double whole = roundHalfEven(value);
    FUZZ_CHECK(whole == std::floor(whole) && std::fabs(whole - value) <= 0.5, plainNumberText(value));
}

void checkRounding(float single)
{
    const std::string patternS = patternFormat(single, "##.#");
    FUZZ_CHECK(std::fabs(leadingNumber(patternS) - single) <= 0.05 + std::fabs(single) * 1e-6, patternS);
    if (std::fabs(single) < 1e6f) {
        const float thousandths = roundToThousandths(single);
        FUZZ_CHECK(std::fabs(double(thousandths) - single) <= 0.0005 + std::fabs(single) * 1e-6,
                   printedSingle(single));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkReading(text);

    const double value = leadingNumber(text);
    checkPlainText(value);
    checkPrinted(value);
    checkRounding(value);
    if (const float single = float(value); std::isfinite(single)) {
        checkPrinted(single);
        checkRounding(single);
    }

    // The raw bytes as a double and a single reach values no text gives easily (subnormals,
    // infinities, NaN); the writers must survive those and stay exact on the finite ones.
    if (size >= sizeof(double)) {
        double raw = 0;
        float rawSingle = 0;
        std::memcpy(&raw, data, sizeof raw);
        std::memcpy(&rawSingle, data, sizeof rawSingle);
        if (std::isfinite(raw)) {
            checkPlainText(raw);
            checkPrinted(raw);
            checkRounding(raw);
        } else {
            (void)plainNumberText(raw);
            (void)printedDouble(raw);
            (void)patternFormat(raw, "#.###");
        }
        if (std::isfinite(rawSingle)) {
            checkPrinted(rawSingle);
            checkRounding(rawSingle);
        } else {
            (void)printedSingle(rawSingle);
            (void)patternFormat(rawSingle, "##.#");
        }
    }
    return 0;
}
