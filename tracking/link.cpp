#include "link.h"

#include "numbers.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {
std::optional<double> numberFromText(const std::string &text)
{
    if (text == "True" || text == "true")
        return -1.0;
    if (text == "False" || text == "false")
        return 0.0;
    if (!isNumeric(text))
        return std::nullopt;
    return leadingNumber(text);
}
} // namespace

std::optional<double> toDouble(const LinkValue &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? -1.0 : 0.0; // an automation True is -1
    if (const double *d = std::get_if<double>(&value))
        return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
    if (const std::string *s = std::get_if<std::string>(&value))
        return numberFromText(*s);
    return std::nullopt; // empty
}

std::optional<float> toSingle(const LinkValue &value)
{
    const std::optional<double> d = toDouble(value);
    // Tested before the cast, since converting a double beyond float's range is undefined: 1e39
    // gives nothing.
    if (!d || std::fabs(*d) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<bool> toBool(const LinkValue &value)
{
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    const std::optional<double> d = toDouble(value);
    if (!d)
        return std::nullopt;
    // Any nonzero number counts as true, so the text "True", which arrives here as -1.0, does too.
    return *d != 0.0;
}

} // namespace velmora
