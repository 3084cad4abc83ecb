#pragma once

#include "numbers.h"
#include "tracking_view.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

/// The pattern text each box last showed, with the number it came from: a number that did not
/// change is not formatted again. Most peaks and steps keep theirs for many ticks.
class ShownNumbers {
public:
    /// `patternFormat(value, pattern)`, formatted only when the box's number, its precision
    /// or the pattern changed since the last call for that box.
    const std::string &text(Box box, float value, std::string_view pattern)
    {
        return lookUp(box, std::bit_cast<std::uint32_t>(value), true, pattern, [&] { return patternFormat(value, pattern); });
    }
    const std::string &text(Box box, double value, std::string_view pattern)
    {
        return lookUp(box, std::bit_cast<std::uint64_t>(value), false, pattern, [&] { return patternFormat(value, pattern); });
    }

private:
    struct Shown {
        bool valid = false;
        bool single = false;
        std::uint64_t bits = 0; ///< the number's bits: -0 and 0, or two NaNs, are told apart
        std::string pattern;
        std::string text;
    };

    template <typename Format>
    const std::string &lookUp(Box box, std::uint64_t bits, bool single, std::string_view pattern, Format format)
    {
        Shown &shown = m_shown[std::size_t(box)];
        if (!shown.valid || shown.bits != bits || shown.single != single || shown.pattern != pattern) {
            shown.valid = true;
            shown.single = single;
            shown.bits = bits;
            shown.pattern = pattern;
            shown.text = format();
        }
        return shown.text;
    }

    std::array<Shown, BoxCount> m_shown;
};

} // namespace velmora
