#pragma once

#include "numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

/// What an OLE Automation client makes of a property's value, written out by hand: the
/// reference the tests hold the COM link's VariantChangeType conversions against.
namespace velmora::automation {

/// A late-bound property value: empty, Boolean, number or text.
using Value = std::variant<std::monostate, bool, double, std::string>;

inline std::optional<double> toDouble(const Value &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? -1.0 : 0.0; // an automation True is -1
    if (const double *d = std::get_if<double>(&value))
        return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
    if (const std::string *s = std::get_if<std::string>(&value)) {
        if (*s == "True" || *s == "true")
            return -1.0;
        if (*s == "False" || *s == "false")
            return 0.0;
        if (!isNumeric(*s))
            return std::nullopt;
        return leadingNumber(*s);
    }
    return std::nullopt; // empty
}

inline std::optional<float> toSingle(const Value &value)
{
    const std::optional<double> d = toDouble(value);
    if (!d || std::fabs(*d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*d);
}

inline std::optional<bool> toBool(const Value &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    const std::optional<double> d = toDouble(value);
    if (!d)
        return std::nullopt;
    return *d != 0.0;
}

} // namespace velmora::automation
