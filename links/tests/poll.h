#pragma once

#include "link.h"

#include <optional>
#include <utility>

namespace velmora::test {

/// One tick's poll of a link: the X and Y errors when a fresh measurement came.
inline std::optional<std::pair<double, double>> pollOnce(Link &link)
{
    const PollResult polled = link.poll();
    if (polled.kind() != PollResult::Kind::Measured)
        return std::nullopt;
    return std::pair{polled.measurement().x, polled.measurement().y};
}

} // namespace velmora::test
