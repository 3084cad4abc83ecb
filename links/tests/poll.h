#pragma once

#include "link.h"

#include <optional>
#include <utility>

namespace velmora::test {

/// One tick's reads of a link (28, then 52, 50 and 51 as the engine makes them): the X and Y
/// errors when both readiness flags read True.
inline std::optional<std::pair<double, double>> pollOnce(Link &link)
{
    const auto flag = [&link](int id) {
        const LinkRead r = link.get(id);
        return r && toBool(*r.value).value_or(false);
    };
    if (!flag(dispid::ReadyA) || !flag(dispid::ReadyB))
        return std::nullopt;
    const LinkRead x = link.get(dispid::GuiderXError);
    const LinkRead y = link.get(dispid::GuiderYError);
    if (!x || !y)
        return std::nullopt;
    return std::pair{toDouble(*x.value).value_or(0), toDouble(*y.value).value_or(0)};
}

} // namespace velmora::test
