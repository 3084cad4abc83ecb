#include "numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Length of the number that starts at `text[pos]` (sign included), 0 when none does.
size_t numberLength(std::string_view text, size_t pos)
{
    size_t p = pos;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    size_t digits = 0;
    while (p < text.size() && isDigit(text[p])) {
        ++p;
        ++digits;
    }
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && isDigit(text[p])) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-'))
            ++q;
        if (q < text.size() && isDigit(text[q])) {
            while (q < text.size() && isDigit(text[q]))
                ++q;
            p = q;
        }
    }
    return p - pos;
}

/// True when a number that `from_chars` found out of range is too small rather than too
/// large: its first significant digit stands below the units, even after the exponent.
/// "0.000...01" has no exponent at all, so the sign of the exponent alone cannot tell.
bool underflows(std::string_view number)
{
    const size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    // Decimal place of the first significant digit: 0 for units, -1 for tenths...
    long long place = 0;
    const size_t point = mantissa.find('.');
    const size_t wholeEnd = point == std::string_view::npos ? mantissa.size() : point;
    const size_t firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos)
        return true; // all zeros never overflow
    if (firstSignificant < wholeEnd)
        place = static_cast<long long>(wholeEnd - firstSignificant) - 1;
    else
        place = -static_cast<long long>(firstSignificant - point);

    long long exponent = 0;
    if (e != std::string_view::npos) {
        size_t k = e + 1;
        const bool negative = k < number.size() && number[k] == '-';
        if (k < number.size() && (number[k] == '+' || number[k] == '-'))
            ++k;
        for (; k < number.size(); ++k)
            exponent = std::min<long long>(exponent * 10 + (number[k] - '0'), 1'000'000'000); // saturates
        if (negative)
            exponent = -exponent;
    }
    return place + exponent < 0;
}

double parseNumber(std::string_view number)
{
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large keeps its sign at the largest value; too small is 0.
        const std::string_view magnitude = number.front() == '-' ? number.substr(1) : number;
        if (underflows(magnitude))
            return 0.0;
        const bool negative = number.front() == '-';
        return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return value;
}

/// printf's %G with `digits` significant digits: shortest form, exponent where needed.
std::string gFormat(double value, int digits)
{
    // printf's "%.*G", digit for digit (to_chars rounds exactly as printf does), at a
    // fraction of its cost: every recorded sample is printed to the journal.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits).ptr;
    std::transform(buf, end, buf, [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return std::string(buf, end);
}

std::string printed(double value, int digits)
{
    if (value == 0)
        value = 0; // no negative zero
    std::string text = gFormat(std::fabs(value), digits);
    if (text.size() > 1 && text[0] == '0' && text[1] == '.')
        text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text + " ";
}

/// Adds one to a run of decimal digits; true when it carries out of the leftmost one.
bool incrementDigits(std::string &digits)
{
    for (auto k = digits.rbegin(); k != digits.rend(); ++k) {
        if (*k != '9') {
            ++*k;
            return false;
        }
        *k = '0';
    }
    return true;
}

size_t firstNonBlank(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

} // namespace

double leadingNumber(std::string_view text)
{
    const size_t pos = firstNonBlank(text);
    const size_t length = numberLength(text, pos);
    return length == 0 ? 0.0 : parseNumber(text.substr(pos, length));
}

bool hasLeadingNumber(std::string_view text)
{
    return numberLength(text, firstNonBlank(text)) > 0;
}

bool isNumeric(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    if (first == last)
        return false;
    return numberLength(text, first) == last - first;
}

std::string plainNumberText(double value)
{
    if (value == 0)
        return "0";
    return gFormat(value, 15);
}

namespace {

/// The pattern format of a value given by its shortest decimal digits (no sign).
std::string patternFromDigits(const std::string &digits, bool negative, std::string_view pattern)
{
    const size_t point = pattern.find('.');
    const int decimals = point == std::string_view::npos ? 0 : int(pattern.size() - point - 1);

    // Round half away from zero on the shortest decimal form, as a person reads the value.
    const size_t dot = digits.find('.');
    std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);

    if (int(fraction.size()) > decimals) {
        const bool roundUp = fraction[decimals] >= '5';
        fraction.resize(decimals);
        // Round up the digits as one number: the carry may run into the whole part.
        if (roundUp && incrementDigits(fraction) && incrementDigits(whole))
            whole.insert(whole.begin(), '1');
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (whole == "0")
        whole.clear();
    const bool isZero = whole.empty() && fraction.empty();
    return (negative && !isZero ? "-" : "") + whole + "." + fraction;
}

/// Shortest fixed-point digits of |value| in its own precision.
template <class Number>
std::string shortestDigits(Number value)
{
    char buf[512]; // wide enough for any double in fixed form
    const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    return std::string(buf, result.ptr);
}

} // namespace

std::string patternFormat(double value, std::string_view pattern)
{
    return patternFromDigits(shortestDigits(value), value < 0, pattern);
}

std::string patternFormat(float value, std::string_view pattern)
{
    return patternFromDigits(shortestDigits(value), value < 0, pattern);
}

std::string printedSingle(float value) { return printed(value, 7); }

std::string printedDouble(double value) { return printed(value, 15); }

float roundToThousandths(float value)
{
    // A float times 1000 is exact in double, so the tie test is exact too.
    const double scaled = double(value) * 1000.0;
    constexpr double TwoTo52 = 4503599627370496.0;
    if (scaled == 0 || !(std::fabs(scaled) < TwoTo52))
        return float(roundHalfEven(scaled) / 1000.0);
    // Below 2^52, adding 2^52 (with the value's sign) and taking it away again leaves the
    // nearest whole number, halves to the even one, as roundHalfEven gives it (a value that
    // rounds to zero gives +0 in both), without its branches, which a guide log's errors
    // make unpredictable.
    const double shift = std::copysign(TwoTo52, scaled);
    const double whole = (scaled + shift) - shift;
    return float(whole / 1000.0);
}

bool fitsSingle(double value) { return std::fabs(value) <= double(std::numeric_limits<float>::max()); }

double roundHalfEven(double value)
{
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return down + 1;
    if (rest < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

} // namespace velmora
