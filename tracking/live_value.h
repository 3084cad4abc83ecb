#pragma once

#include "numbers.h"

#include <string>
#include <variant>

namespace velmora {

/// A loosely typed setting: a number, or the text of a box. Every user reads it through
/// its leading-number value; one never set reads as 0.
class LiveValue {
public:
    LiveValue() = default;
    LiveValue(double number) : m_value(number) {}
    LiveValue(int number) : m_value(double(number)) {}
    LiveValue(std::string text) : m_value(std::move(text)) {}
    LiveValue(const char *text) : m_value(std::string(text)) {}

    /// The leading-number value (a number as it is).
    double number() const
    {
        if (const double *d = std::get_if<double>(&m_value))
            return *d;
        return leadingNumber(std::get<std::string>(m_value));
    }

    /// The text it holds, or the plain number text of the number it holds.
    std::string text() const
    {
        if (const std::string *s = std::get_if<std::string>(&m_value))
            return *s;
        return plainNumberText(std::get<double>(m_value));
    }

    bool holdsText() const { return std::holds_alternative<std::string>(m_value); }

    bool operator==(const LiveValue &other) const = default;

private:
    std::variant<double, std::string> m_value = 0.0;
};

} // namespace velmora
