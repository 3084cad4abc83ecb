#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

/// The C library's reading of a number text: the reference the targets hold the program's own
/// reading to (independent code, correctly rounded).
namespace velmora::fuzz {

/// strtod's value of `text`, blanks and tabs at either end aside, when it reads all of it.
inline std::optional<double> strtodValue(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string trimmed(text.substr(first, text.find_last_not_of(" \t") + 1 - first));
    char *end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size())
        return std::nullopt;
    return value;
}

/// True when the program's reading `got` is the C library's `reference`, under the program's
/// rules for texts beyond a double: too large keeps its sign at the largest double, too small
/// is a tiny value (0, or the subnormal itself).
inline bool sameReading(double got, double reference)
{
    if (std::isinf(reference))
        return got == std::copysign(DBL_MAX, reference);
    if (std::fabs(reference) < DBL_MIN)
        return std::fabs(got) < DBL_MIN;
    return got == reference;
}

/// Within `relative` of each other, relative to the larger (two tiny values count as close).
inline bool closeTo(double a, double b, double relative)
{
    if (std::fabs(a) < DBL_MIN && std::fabs(b) < DBL_MIN)
        return true;
    return std::fabs(a - b) <= relative * std::fmax(std::fabs(a), std::fabs(b));
}

} // namespace velmora::fuzz
