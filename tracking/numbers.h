#pragma once

#include <string>
#include <string_view>

/// Numbers and their text forms, shared by every part of the program.
namespace velmora {

/// Value of the longest leading part of `text` that reads as a decimal number
/// (blanks, sign, digits, point and fraction, exponent); 0 when none leads.
double leadingNumber(std::string_view text);

/// True when a number leads `text` (blanks before it aside).
bool hasLeadingNumber(std::string_view text);

/// True when `text`, blanks at either end aside, reads as a number as a whole.
bool isNumeric(std::string_view text);

/// Shortest decimal form, up to 15 significant digits, 0 before the point: 0.5, -0.8, 10.
std::string plainNumberText(double value);

/// The value in a pattern format such as "#.###", "#.####" or "##.#": rounded to the
/// pattern's decimals, trailing zeros dropped, no 0 before the point, point always present.
std::string patternFormat(double value, std::string_view pattern);
/// The same for a single-precision value, read as its own shortest form (0.1235f shows .124).
std::string patternFormat(float value, std::string_view pattern);

/// A single-precision value as text output prints it: sign blank or minus, up to 7 digits,
/// no 0 before the point, one trailing blank (" .5 ", "-.25 ", " 300 ").
std::string printedSingle(float value);

/// A double-precision value as text output prints it (up to 15 digits).
std::string printedDouble(double value);

/// `value` rounded to 3 decimals, halves to the even digit, in single precision.
float roundToThousandths(float value);

/// True when `value` is a number a single-precision sample can hold (at most about 3.4E+38
/// either way); false beyond that, and for the infinities and NaN.
bool fitsSingle(double value);

/// Round to the nearest whole number, halves to the even neighbour (150.5 -> 150, 151.5 -> 152).
double roundHalfEven(double value);

} // namespace velmora
